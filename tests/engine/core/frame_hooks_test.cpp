// The frame calls each component only for the hooks its type overrides, in
// the order of a walk of every scene, object and component, whatever was
// created, moved, disabled or destroyed in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"

namespace {

using engine::Component;
using engine::Engine;
using engine::FrameHook;
using engine::FrameHookBit;
using engine::GameObject;

using Visit = std::pair<const Component*, FrameHook>;
// Where the hooks below record their calls. The ordering fixture points it at its own vector for
// the length of a test; otherwise it is null, and a recording hook that ran then would dereference
// null.
std::vector<Visit>* gVisits = nullptr;

class UpdateOnly : public Component {
 public:
  void OnUpdate() override { gVisits->push_back({this, FrameHook::Update}); }
};
class FixedOnly : public Component {
 public:
  void OnFixedUpdate() override { gVisits->push_back({this, FrameHook::FixedUpdate}); }
};
class LateOnly : public Component {
 public:
  void OnLateUpdate() override { gVisits->push_back({this, FrameHook::LateUpdate}); }
};
class AllThree : public Component {
 public:
  void OnFixedUpdate() override { gVisits->push_back({this, FrameHook::FixedUpdate}); }
  void OnUpdate() override { gVisits->push_back({this, FrameHook::Update}); }
  void OnLateUpdate() override { gVisits->push_back({this, FrameHook::LateUpdate}); }
};
class Quiet : public Component {
 public:
  // Overrides a hook that is not a frame hook, so its mask must come out as 0 wherever the type is
  // known.
  void OnCreate() override {}
};
// The hook comes from a base, and a private override hides the public name.
class InheritsUpdate : public UpdateOnly {};
class PrivateLate : public Component {
 private:
  void OnLateUpdate() override { gVisits->push_back({this, FrameHook::LateUpdate}); }
};

constexpr std::uint8_t kFixed = FrameHookBit(FrameHook::FixedUpdate);
constexpr std::uint8_t kUpdate = FrameHookBit(FrameHook::Update);
constexpr std::uint8_t kLate = FrameHookBit(FrameHook::LateUpdate);

TEST(FrameHooks, ATypeHasTheHooksItOverrides) {
  Engine e({.logToConsole = false});
  e.Registry().Register<LateOnly>("LateOnly");
  e.Registry().Register<Quiet>("Quiet");
  GameObject& o = e.CreateGameObject("O");
  struct Case {
    const char* what;
    Component* component;
    std::uint8_t hooks;
  };
  const Case cases[] = {
      {"update only", &o.AddComponent<UpdateOnly>(), kUpdate},
      {"fixed only", &o.AddComponent<FixedOnly>(), kFixed},
      {"all three", &o.AddComponent<AllThree>(), kFixed | kUpdate | kLate},
      {"none", &o.AddComponent<Quiet>(), 0},
      {"from a base", &o.AddComponent<InheritsUpdate>(), kUpdate},
      {"private override", &o.AddComponent<PrivateLate>(), kLate},
      {"registered", &o.AttachComponent(e.Registry().Create("LateOnly")), kLate},
      {"registered, none", &o.AttachComponent(e.Registry().Create("Quiet")), 0},
      // Made where its type is not known: it is called for every hook.
      {"unknown type", &o.AttachComponent(std::make_unique<Quiet>()), kFixed | kUpdate | kLate},
  };
  // The masks are read straight after attaching, before any Step, so they cannot depend on a
  // component having started.
  for (const Case& c : cases) EXPECT_EQ(c.component->FrameHooks(), c.hooks) << c.what;
  EXPECT_EQ(e.Index().HookCount(FrameHook::Update), 4u);  // update, all, base, unknown
  // Fixed only, all three and the unknown type.
  EXPECT_EQ(e.Index().HookCount(FrameHook::FixedUpdate), 3u);
  // All three, the private override, the registered LateOnly and the unknown type.
  EXPECT_EQ(e.Index().HookCount(FrameHook::LateUpdate), 4u);
  // Destroyed before the first Step, so the frame calls none of the recording hooks and gVisits
  // can stay null in this test. Once that frame has ended, the index must have let go of the
  // components.
  e.Destroy(o);
  e.Step(0.02f);
  for (FrameHook h : {FrameHook::FixedUpdate, FrameHook::Update, FrameHook::LateUpdate})
    EXPECT_EQ(e.Index().HookCount(h), 0u);
}

// The reference: what a walk of every scene, object and component calls.
std::vector<const Component*> WalkOrder(Engine& e, FrameHook hook,
                                        const std::set<const Component*>& started) {
  // The mask comes from FrameHooks() itself, so this reference checks order and filtering; whether
  // the masks are right is settled by the test above.
  std::vector<const Component*> out;
  for (int s = 0; s < e.Scenes().SceneCount(); ++s)
    for (const auto& o : e.Scenes().SceneAt(s).Objects()) {
      if (!o->ActiveInHierarchy()) continue;
      for (const auto& c : o->Components())
        if (!c->IsDestroyed() && c->Enabled() && started.count(c.get()) &&
            (c->FrameHooks() & FrameHookBit(hook)))
          out.push_back(c.get());
    }
  return out;
}

// Addresses of the components that have started by the time of the call. The set is only searched,
// not dereferenced, so it may go on holding components that a later Step frees.
std::set<const Component*> StartedComponents(Engine& e) {
  std::set<const Component*> out;
  e.ForEachComponent(
      [&out](Component& c) {
        if (c.Started()) out.insert(&c);
      },
      true);
  return out;
}

// Keeps the calls of one hook in the order they were made. The order between different hooks is
// lost here, so it is not part of the comparison.
std::vector<const Component*> Visited(const std::vector<Visit>& visits, FrameHook hook) {
  std::vector<const Component*> out;
  for (const auto& [c, h] : visits)
    if (h == hook) out.push_back(c);
  return out;
}

// Makes random edits to an engine while gVisits points at this fixture. The draws share one
// generator, so a seed replays the same run.
class FrameHooksOrderTest : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override { gVisits = &visits; }
  void TearDown() override { gVisits = nullptr; }

  GameObject* PickObject(Engine& e) {
    std::vector<GameObject*> all;
    // Destroyed objects can stay listed until the frame ends, so they are filtered out. Inactive
    // ones remain eligible, which lets a later change switch them on again.
    for (int s = 0; s < e.Scenes().SceneCount(); ++s)
      for (const auto& o : e.Scenes().SceneAt(s).Objects())
        if (!o->IsDestroyed()) all.push_back(o.get());
    // On an empty list, size() - 1 below would wrap around to a huge index.
    if (all.empty()) return nullptr;
    return all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(rng)];
  }
  engine::Scene& PickScene(Engine& e) {
    // Needs at least one scene, or the range would be 0 to -1; the test creates two before the
    // first change.
    int n = e.Scenes().SceneCount();
    return e.Scenes().SceneAt(std::uniform_int_distribution<int>(0, n - 1)(rng));
  }
  void AddRandomComponent(Engine& e, GameObject& o) {
    switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
      case 0:
        o.AddComponent<UpdateOnly>();
        break;
      case 1:
        o.AddComponent<FixedOnly>();
        break;
      case 2:
        o.AddComponent<AllThree>();
        break;
      case 3:
        o.AddComponent<Quiet>();
        break;
      case 4:
        // Made by name, so LateOnly must be registered before the first Mutate.
        o.AttachComponent(e.Registry().Create("LateOnly"));
        break;
      default:
        o.AddComponent<PrivateLate>();
        break;
    }
  }
  // Makes one random change. Of the 12 draws, 0 to 2 create an object, 3 and 4 add a component,
  // and the rest destroy, toggle, move or add a scene. With no object left to pick, a new one is
  // created whatever the draw.
  void Mutate(Engine& e) {
    GameObject* o = PickObject(e);
    int what = std::uniform_int_distribution<int>(0, 11)(rng);
    if (!o || what <= 2) {
      engine::Scene& scene = PickScene(e);
      // Only draw 0 nests the new object, and only if the picked object lives in the picked scene;
      // otherwise the new one is a root.
      GameObject* parent = o && &o->GetScene() == &scene && what == 0 ? o : nullptr;
      GameObject& made = scene.CreateObject("Made", parent);
      AddRandomComponent(e, made);
      if (parent == nullptr) e.ActivateTree(made);
      return;
    }
    switch (what) {
      case 3:
      case 4:
        AddRandomComponent(e, *o);
        break;  // often to an older object
      case 5:
        e.Destroy(*o);
        break;
      case 6:
        if (!o->Components().empty()) e.Destroy(*o->Components().front());
        break;
      case 7:
        o->SetActive(!o->ActiveSelf());
        break;
      case 8:
        for (const auto& c : o->Components()) c->SetEnabled(!c->Enabled());
        break;
      case 9: {
        GameObject* to = PickObject(e);
        // Drawing the same object twice turns it into a root instead of its own parent.
        o->SetParent(to == o ? nullptr : to);  // may move it into another scene
        break;
      }
      case 10:
        e.DontDestroyOnLoad(*o);
        break;
      default:
        if (e.Scenes().SceneCount() < 4) e.Scenes().CreateScene("More");
        break;
    }
  }

  std::mt19937 rng;
  std::vector<Visit> visits;
};

TEST_P(FrameHooksOrderTest, EachFrameCallsHooksInWalkOrder) {
  rng.seed(GetParam());
  Engine e({.fixedDeltaTime = 0.02f, .randomSeed = 0, .logToConsole = false});
  e.Registry().Register<LateOnly>("LateOnly");
  e.Scenes().CreateScene("First");
  e.Scenes().CreateScene("Second");
  for (int i = 0; i < 20; ++i) Mutate(e);
  for (int frame = 0; frame < 60; ++frame) {
    // Zero is a valid draw, so a frame may also run on an unchanged set of objects.
    int changes = std::uniform_int_distribution<int>(0, 4)(rng);
    for (int i = 0; i < changes; ++i) Mutate(e);
    // Taken after the changes but before the step. Start runs after the fixed steps of a frame, so
    // a component added just now misses this frame's fixed update yet gets its update and late
    // update. Hence the fixed check uses this set and the other two use startedAfter. In the first
    // frame nothing has started, so no fixed call is expected.
    std::set<const Component*> startedBefore = StartedComponents(e);
    visits.clear();
    e.Step(0.02f);  // exactly one fixed step a frame
    std::set<const Component*> startedAfter = StartedComponents(e);
    // The walk happens after the step but still describes it, because the recording hooks change
    // nothing and components destroyed beforehand are skipped by both sides.
    ASSERT_EQ(Visited(visits, FrameHook::FixedUpdate),
              WalkOrder(e, FrameHook::FixedUpdate, startedBefore))
        << "frame " << frame;
    ASSERT_EQ(Visited(visits, FrameHook::Update), WalkOrder(e, FrameHook::Update, startedAfter))
        << "frame " << frame;
    ASSERT_EQ(Visited(visits, FrameHook::LateUpdate),
              WalkOrder(e, FrameHook::LateUpdate, startedAfter))
        << "frame " << frame;
  }
}

// Six seeds of 60 frames each, so 360 frames are compared.
INSTANTIATE_TEST_SUITE_P(Seeds, FrameHooksOrderTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
