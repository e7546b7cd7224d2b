/*
 * Exercises the lifetime of objects and components, and the services that must cope with them
 * vanishing: references, event listeners, the hierarchy and modules. The common pattern is
 * two-phase destruction: Destroy marks its target at once, so references and lookups stop seeing
 * it, while the hooks and the release of memory wait for a Step. Many tests therefore check once
 * right after the call and again after a Step. Plain C++ references to a destroyed object must not
 * be used past that Step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event_wrapper.h"

namespace {

using engine::Engine;
using engine::Ref;

// Counts its own updates and can copy the count to an integer owned by the test.
class Counter : public engine::Component {
 public:
  void OnUpdate() override {
    ++updates;
    if (tally) *tally = updates;
  }
  int updates = 0;
  int* tally = nullptr;  // outlives the component, for counts read after it is gone
};

TEST(Ref, ReadsEmptyOnceTargetIsDestroyed) {
  Engine e({.logToConsole = false});
  auto& obj = e.CreateGameObject("A");
  auto& c = obj.AddComponent<Counter>();
  Ref<engine::GameObject> objRef(obj);
  Ref<Counter> compRef(c);
  // A reference to a derived type converts to one of its base type and must empty along with it.
  Ref<engine::Component> baseRef = compRef;
  EXPECT_TRUE(objRef && compRef && baseRef);
  // Only the object is destroyed, yet the references to its component must empty too.
  e.Destroy(obj);
  // At once, before the frame ends and the memory goes.
  EXPECT_FALSE(objRef);
  EXPECT_FALSE(compRef);
  EXPECT_FALSE(baseRef);
  e.Step(0.02f);
  // The memory is gone by now, so the reference must read null without touching its old target.
  EXPECT_EQ(objRef.Get(), nullptr);
}

TEST(Ref, DestroyingAComponentLeavesItsObject) {
  Engine e({.logToConsole = false});
  auto& obj = e.CreateGameObject("A");
  auto& c = obj.AddComponent<Counter>();
  Ref<Counter> ref(c);
  e.Destroy(c);
  EXPECT_FALSE(ref);
  // The lookup skips the component at once, while its place in the list is only given up by the
  // Step below.
  EXPECT_EQ(obj.GetComponent<Counter>(), nullptr);
  e.Step(0.02f);
  EXPECT_TRUE(obj.Components().empty());
  EXPECT_FALSE(obj.IsDestroyed());
}

// Destroys another object (or itself) from inside its update.
class Destroyer : public engine::Component {
 public:
  // Acts on each update for as long as target or spawn is set, so a test has to clear them after
  // the frame it cares about.
  void OnUpdate() override {
    ++updates;
    if (target) GetEngine().Destroy(*target);
    if (spawn) GetEngine().CreateGameObject("Spawned").AddComponent<Counter>();
  }
  engine::GameObject* target = nullptr;
  bool spawn = false;
  int updates = 0;
};

// A was created first and updates before B. In frame 2 it destroys B before B's turn, so B's count
// stays at the 1 from frame 1. The Counter spawned in that frame is found straight away but has 0
// updates until frame 3.
TEST(Destroy, DuringIterationSkipsTheDestroyedAndDefersNewObjects) {
  Engine e({.logToConsole = false});
  auto& a = e.CreateGameObject("A");
  auto& b = e.CreateGameObject("B");
  auto& d = a.AddComponent<Destroyer>();
  int bUpdates = 0;
  b.AddComponent<Counter>().tally = &bUpdates;
  e.Step(0.02f);  // starts
  d.target = &b;
  d.spawn = true;
  e.Step(0.02f);
  EXPECT_EQ(bUpdates, 1);  // B was updated in frame 1 only (and is gone now)
  auto spawned = e.FindObjectsOfType<Counter>();
  // Only the spawned Counter is left; B's is no longer found.
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0]->updates, 0);  // new objects start next frame
  // B has been freed, so leaving the pointer set would pass a dangling object to Destroy in the
  // next frame.
  d.target = nullptr;
  d.spawn = false;
  e.Step(0.02f);
  EXPECT_EQ(spawned[0]->updates, 1);
}

TEST(Destroy, ChildrenGoWithTheirParent) {
  Engine e({.logToConsole = false});
  auto& parent = e.CreateGameObject("P");
  auto& child = e.CreateGameObject("C", &parent);
  Ref<engine::GameObject> childRef(child);
  e.Destroy(parent);
  // Marking the parent marks the child in the same call; the Step then empties the scene of both.
  EXPECT_FALSE(childRef);
  e.Step(0.02f);
  EXPECT_EQ(e.Scenes().ActiveScene()->Objects().size(), 0u);
}

// Listener changes during Invoke.
class Listener : public engine::Component {
 public:
  // Changes the event from inside its own Invoke, in whichever ways the test has switched on.
  void Handle() {
    ++calls;
    if (removeSelf) event->RemoveListener(this, &Listener::Handle);
    if (addOther) event->AddListener(addOther, &Listener::Handle);
    if (destroyOther) GetEngine().Destroy(*destroyOther);
  }
  void Other() { ++otherCalls; }
  engine::EventWrapper<>* event = nullptr;
  bool removeSelf = false;
  Listener* addOther = nullptr;
  Listener* destroyOther = nullptr;
  int calls = 0;
  int otherCalls = 0;
};

class EventWrapperTest : public ::testing::Test {
 protected:
  // Makes three listeners on separate objects that know the event but are not subscribed; each
  // test adds the ones it needs.
  EventWrapperTest() : e({.logToConsole = false}) {
    for (int i = 0; i < 3; ++i) {
      auto& l = e.CreateGameObject("L").AddComponent<Listener>();
      l.event = &event;
      listeners.push_back(&l);
    }
  }
  Engine e;
  engine::EventWrapper<> event;
  std::vector<Listener*> listeners;
};

// The first listener drops out during its own call. The other two must still be reached in that
// Invoke, and a second Invoke takes them to 2 while the first stays at 1.
TEST_F(EventWrapperTest, HandlerRemovingItselfKeepsTheRestOfThisInvoke) {
  for (auto* l : listeners) event.AddListener(l, &Listener::Handle);
  listeners[0]->removeSelf = true;
  event.Invoke();
  for (auto* l : listeners) EXPECT_EQ(l->calls, 1);
  event.Invoke();
  EXPECT_EQ(listeners[0]->calls, 1);
  EXPECT_EQ(listeners[1]->calls, 2);
}

TEST_F(EventWrapperTest, ListenerAddedDuringInvokeRunsFromTheNextOne) {
  event.AddListener(listeners[0], &Listener::Handle);
  listeners[0]->addOther = listeners[1];
  event.Invoke();
  EXPECT_EQ(listeners[1]->calls, 0);
  // Handle adds a listener on each call, so without this the second Invoke would subscribe another
  // copy.
  listeners[0]->addOther = nullptr;
  event.Invoke();
  EXPECT_EQ(listeners[1]->calls, 1);
}

// The first listener destroys the third before its turn comes. The third is neither called nor
// counted, with no Step in between.
TEST_F(EventWrapperTest, DestroyedOwnersAreSkippedAtOnce) {
  for (auto* l : listeners) event.AddListener(l, &Listener::Handle);
  listeners[0]->destroyOther = listeners[2];
  event.Invoke();
  EXPECT_EQ(listeners[2]->calls, 0);
  EXPECT_EQ(event.ListenerCount(), 2);
}

// Two copies of the same owner and method go in one call. The same owner's other method and
// another owner's same method must both survive.
TEST_F(EventWrapperTest, RemoveMatchesOwnerAndMethodAndRemovesEveryCopy) {
  auto* l = listeners[0];
  event.AddListener(l, &Listener::Handle);
  event.AddListener(l, &Listener::Handle);
  event.AddListener(l, &Listener::Other);
  event.AddListener(listeners[1], &Listener::Handle);
  event.RemoveListener(l, &Listener::Handle);
  event.Invoke();
  EXPECT_EQ(l->calls, 0);
  EXPECT_EQ(l->otherCalls, 1);
  EXPECT_EQ(listeners[1]->calls, 1);
  EXPECT_TRUE(event.HasListener(l, &Listener::Other));
  EXPECT_FALSE(event.HasListener(l, &Listener::Handle));
}

TEST(EventWrapperArgs, EveryListenerGetsTheSameArgumentInOrder) {
  Engine e({.logToConsole = false});
  engine::EventWrapper<int> event;
  std::vector<std::pair<int, int>> seen;
  auto& owner = e.CreateGameObject("O");
  // The index is captured by value, so each listener reports its own position and the recorded
  // pairs prove the calling order.
  for (int i = 0; i < 3; ++i)
    event.AddListener(&owner, [&seen, i](int v) { seen.push_back({i, v}); });
  std::string traced;
  // The observer receives the argument as text, here "42" for the integer 42.
  event.SetObserver([&](const std::string& arg) { traced = arg; });
  event.Invoke(42);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 42}, {1, 42}, {2, 42}}));
  EXPECT_EQ(traced, "42");
}

TEST(Hierarchy, FindPathsAndWorldTransforms) {
  Engine e({.logToConsole = false});
  auto& root = e.CreateGameObject("Root");
  auto& body = e.CreateGameObject("Body", &root);
  auto& head = e.CreateGameObject("Head", &body);
  root.GetTransform().SetLocalPosition({1, 0, 0});
  root.GetTransform().SetLocalScale(glm::vec3(2.0f));
  body.GetTransform().SetLocalPosition({0, 1, 0});
  EXPECT_EQ(root.Find("Body/Head"), &head);
  // Each ".." climbs one parent: from Head to Body, then to Root.
  EXPECT_EQ(head.Find("../.."), &root);
  EXPECT_EQ(root.Find("Nope"), nullptr);
  EXPECT_EQ(head.PathFrom(&root), "Body/Head");
  // Body's offset (0, 1, 0) is doubled by Root's scale and added to Root's (1, 0, 0), giving (1,
  // 2, 0). Head has no offset of its own, so it sits at the same point.
  glm::vec3 p = head.GetTransform().Position();
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_FLOAT_EQ(p.y, 2.0f);
  // A world position set under a scaled parent has to be converted to a local one, and the reads
  // below check the way back.
  head.GetTransform().SetPosition({5, 5, 5});
  glm::vec3 q = head.GetTransform().Position();
  EXPECT_NEAR(q.x, 5.0f, 1e-5f);
  EXPECT_NEAR(q.z, 5.0f, 1e-5f);
  // Reparenting keeps the world position.
  head.SetParent(nullptr);
  EXPECT_NEAR(head.GetTransform().Position().y, 5.0f, 1e-5f);
}

// Local +z must turn onto the direction. The cases include straight up and a vector that is not of
// unit length; the comparison normalizes it, and the dot product of two unit vectors reaches 1
// only when they agree.
TEST(Transform, LookRotationPointsForwardAlongTheDirection) {
  const glm::vec3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 1, 1}};
  for (auto d : dirs) {
    glm::vec3 f = engine::LookRotation(d) * glm::vec3(0, 0, 1);
    glm::vec3 n = glm::normalize(d);
    EXPECT_NEAR(glm::dot(f, n), 1.0f, 1e-4f);
  }
  // Converting to a rotation and back must return the same angles, in degrees and in the same axis
  // order.
  glm::vec3 e = engine::ToEulerDegrees(engine::EulerDegrees({10, 20, 30}));
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 20, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);
}

}  // namespace

namespace {

// The child is marked twice, once directly and once through its parent, in either order. The last
// case drops the engine while those destructions are still pending, which is why it is held by a
// pointer.
TEST(Destroy, ChildThenParentInOneFrameIsSafe) {
  struct Case {
    bool childFirst;
    bool tearDownBeforeStep;
  };
  for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}}) {
    auto e = std::make_unique<engine::Engine>(engine::EngineDef{.logToConsole = false});
    auto& parent = e->CreateGameObject("P");
    auto& child = e->CreateGameObject("C", &parent);
    auto& grandchild = e->CreateGameObject("G", &child);
    grandchild.AddComponent<Counter>();
    if (c.childFirst) {
      e->Destroy(child);
      e->Destroy(parent);
    } else {
      e->Destroy(parent);
      e->Destroy(child);
    }
    if (c.tearDownBeforeStep) {
      e.reset();  // pending destruction at teardown
      // The engine is gone, so there is nothing left to query; getting here without a crash is the
      // result.
      continue;
    }
    e->Step(0.02f);
    EXPECT_TRUE(e->Scenes().ActiveScene()->Objects().empty());
  }
}

// The component is marked by itself and again through its object, but its destroy hook must run a
// single time.
TEST(Destroy, ComponentAndItsObjectInOneFrameRunOnDestroyOnce) {
  struct Hooks : engine::Component {
    void OnDestroy() override { ++*count; }
    int* count = nullptr;
  };
  engine::Engine e({.logToConsole = false});
  int count = 0;
  auto& obj = e.CreateGameObject("A");
  obj.AddComponent<Hooks>().count = &count;
  e.Destroy(*obj.GetComponent<Hooks>());
  e.Destroy(obj);
  e.Step(0.02f);
  EXPECT_EQ(count, 1);
}

// Modules are looked up by type every frame; the answers are remembered, and
// must follow a module set later (over a missing one, or replacing one).
struct ClockModule {
  // Tells the replacement module from the first one.
  int id = 0;
};
struct RadioModule {};

// The lookup before any module is set matters: a remembered "missing" must not hide the module set
// afterwards. Replacing the module must likewise displace the remembered one.
TEST(Modules, ALookupFollowsModulesSetLaterAndReplaced) {
  engine::Engine engine({.logToConsole = false});
  EXPECT_EQ(engine.GetModule<ClockModule>(), nullptr) << "none set yet";

  engine.SetModule(std::make_shared<ClockModule>(ClockModule{1}));
  ASSERT_NE(engine.GetModule<ClockModule>(), nullptr) << "set after a missed lookup";
  EXPECT_EQ(engine.GetModule<ClockModule>()->id, 1);
  EXPECT_EQ(engine.GetModule<RadioModule>(), nullptr) << "another type stays missing";

  engine.SetModule(std::make_shared<ClockModule>(ClockModule{2}));
  EXPECT_EQ(engine.GetModule<ClockModule>()->id, 2) << "the replacement, not the first";
  // Setting one type must leave the other's answer alone; the returned reference is the very
  // object a lookup finds.
  auto& radio = engine.SetModule(std::make_shared<RadioModule>());
  EXPECT_EQ(engine.GetModule<RadioModule>(), &radio);
  EXPECT_EQ(engine.GetModule<ClockModule>()->id, 2);
}

}  // namespace
