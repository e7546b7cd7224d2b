// Callbacks that destroy, disable, re-enable, spawn and query while events are
// being delivered: nothing crashes, and every live listener hears an exit for
// each enter it heard, never an exit first.
#include <map>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "tests/engine/physics/physics_test_support.h"

namespace physics_test {
namespace {

using engine::Rigidbody;
using engine::SphereCollider;

// Runs random acts inside contact callbacks and checks that enters and exits still pair up.
// Mischief components note what they hear in one Ledger per run, and after noting an enter they
// may destroy, disable, change, spawn or query something. RunMischief builds the scene and steps
// it, then checks that no pair's count ever left 0 to 1. Finally it moves the survivors apart and
// expects the live listeners' counts to be back at zero.
struct Ledger {
  // (listener, other collider, trigger?) -> enters minus exits
  std::map<std::tuple<std::uint64_t, std::uint64_t, bool>, int> open;
  // Counts notes that took a pair out of range: an exit with no enter before it gives -1, a second
  // enter without an exit gives 2.
  int negative = 0;
  int events = 0;
  void Note(const engine::Component& self, const Collider* other, bool trigger, int delta) {
    ++events;
    // Keyed by instance ids, so an entry outlives its objects without holding pointers to them.
    // The trigger flag is part of the key because isTrigger can flip during a run, and each kind
    // of event must balance on its own.
    int& n = open[{self.InstanceId(), other ? other->InstanceId() : 0, trigger}];
    n += delta;
    if (n < 0 || n > 1) ++negative;
  }
};

class Mischief : public engine::Component {
 public:
  Ledger* ledger = nullptr;
  int* spawns = nullptr;
  void OnCollisionEnter(const Collision& c) override {
    // Noted before Act, because Act can disable or remove things and cause an exit right away,
    // which must find its enter already counted.
    ledger->Note(*this, c.collider.Raw(), false, +1);
    Act(c.collider.Get());
  }
  void OnCollisionExit(const Collision& c) override {
    ledger->Note(*this, c.collider.Raw(), false, -1);
  }
  void OnTriggerEnter(Collider& other) override {
    ledger->Note(*this, &other, true, +1);
    Act(&other);
  }
  void OnTriggerExit(Collider& other) override { ledger->Note(*this, &other, true, -1); }

 private:
  void Act(Collider* other) {
    engine::Engine& e = GetEngine();
    // Draws from the engine's own generator, which RunMischief seeds. Draws without a case do
    // nothing, so some contacts run their normal course.
    switch (e.GetRandom().Range(0, 9)) {
      case 0:
        if (other && other->Owner().Name() != "Ground") e.Destroy(other->Owner());
        break;
      case 1:
        e.Destroy(Owner());
        break;
      case 2:
        Owner().SetActive(false);
        break;
      case 3:
        if (other) other->SetEnabled(!other->Enabled());
        break;
      case 4:
        if (auto* c = GetComponent<SphereCollider>()) c->isTrigger = !c->isTrigger;
        break;
      case 5:
        // Spawned objects carry Mischief too and can spawn more. The counter is shared by the
        // whole run, so the cap stops this chain at 60.
        if (*spawns < 60) {
          ++*spawns;
          auto& o = e.CreateGameObject("Spawned");
          o.GetTransform().SetPosition(GetTransform().Position() + glm::vec3(0, 1.5f, 0));
          o.AddComponent<SphereCollider>().radius = 0.3f;
          o.AddComponent<Rigidbody>();
          auto& m = o.AddComponent<Mischief>();
          m.ledger = ledger;
          m.spawns = spawns;
        }
        break;
      case 6: {
        engine::RaycastHit hit;
        e.GetModule<engine::PhysicsWorld>()->Raycast(GetTransform().Position(), {0, -1, 0}, 5,
                                                     engine::kAllLayers, hit);
        break;
      }
      case 7:
        if (auto* rb = GetComponent<Rigidbody>()) rb->isKinematic = !rb->isKinematic;
        break;
      default:
        break;
    }
  }
};

// One seeded run; returns how many events the listeners heard.
int RunMischief(int seed) {
  engine::Engine e({.fixedDeltaTime = 0.02f, .randomSeed = seed, .logToConsole = false});
  engine::InstallPhysics(e);
  e.Scenes().CreateScene("Chaos");
  Ledger ledger;
  int spawns = 0;
  auto listen = [&](GameObject& o) {
    auto& m = o.AddComponent<Mischief>();
    m.ledger = &ledger;
    m.spawns = &spawns;
  };
  auto& ground = e.CreateGameObject("Ground");
  ground.GetTransform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<engine::BoxCollider>().size = {40, 1, 40};
  listen(ground);
  auto& pit = e.CreateGameObject("Pit");
  pit.GetTransform().SetPosition({0, 1, 0});
  auto& volume = pit.AddComponent<engine::BoxCollider>();
  volume.size = {6, 2, 6};
  volume.isTrigger = true;
  listen(pit);
  for (int i = 0; i < 40; ++i) {
    auto& ball = e.CreateGameObject("Ball");
    // Spreads the balls over x = -3 to 3 and z = -2 to 2 at heights from 1 to 12.7, so they pass
    // through the pit and land over many steps instead of all at once.
    ball.GetTransform().SetPosition({(i % 7) - 3.0f, 1.0f + i * 0.3f, (i % 5) - 2.0f});
    ball.AddComponent<SphereCollider>().radius = 0.4f;
    ball.AddComponent<Rigidbody>();
    listen(ball);
  }
  for (int step = 0; step < 300; ++step) {
    e.Step(0.02f);
    // Deactivated objects come back now and then, so their colliders re-enter.
    if (step % 25 == 0)
      for (GameObject* o : e.Scenes().ActiveScene()->RootObjects()) o->SetActive(true);
  }
  EXPECT_EQ(ledger.negative, 0) << "seed " << seed;
  // Everything still alive is moved far apart: every open contact closes.
  float x = 1000.0f;
  // Spaced 50 m apart and 500 m up, no two objects can touch, nor can they reach their old
  // partners. Inactive ones are switched on first so that they take part as well.
  for (GameObject* o : e.Scenes().ActiveScene()->RootObjects()) {
    o->SetActive(true);
    o->GetTransform().SetPosition({x += 50.0f, 500, 0});
  }
  e.Step(0.02f);
  e.Step(0.02f);
  EXPECT_EQ(ledger.negative, 0) << "seed " << seed;
  // Only listeners that were destroyed may keep an open entry.
  std::set<std::uint64_t> alive;
  for (auto* m : e.FindObjectsOfType<Mischief>(true)) alive.insert(m->InstanceId());
  for (const auto& [key, n] : ledger.open) {
    if (alive.count(std::get<0>(key))) {
      EXPECT_EQ(n, 0) << "seed " << seed;
    }
  }
  return ledger.events;
}

TEST(CallbackMischief, NeverBreaksTheEnterExitBalance) {
  int events = 0;
  for (int seed = 1; seed <= 6; ++seed) events += RunMischief(seed);
  EXPECT_GT(events, 300);  // the runs really did exercise the callbacks
}

}  // namespace
}  // namespace physics_test
