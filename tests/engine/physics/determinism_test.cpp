// The same scene built the same way gives bit-identical results every run.
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/engine/physics/physics_test_support.h"

namespace physics_test {
namespace {

using engine::Rigidbody;

// The flags and counts describe one scenario completely, so two calls with equal values must build
// the same scene.
struct Replay {
  const char* name;
  int bodies;
  int steps;
  bool explode;      // an explosion in the middle of the pile
  bool flipGravity;  // gravity changed half way
  bool ragdoll;      // a jointed figure dropped on the pile
  float nudge;       // moves one body a little: the hash must notice
};

// Folds the exact bit pattern of a float into the hash, so a difference in the last bit counts and
// 0.0f differs from -0.0f. Multiplying after each xor makes the order of the values matter.
void Mix(std::uint64_t& h, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  h = (h ^ bits) * 1099511628211ull;
}

// Builds a fresh engine for each call, so no state carries over between runs. The fixed seed gives
// the same jitter as long as the random draws keep their order: for each body, x first, then yaw.
std::uint64_t StateHashAfter(const Replay& r) {
  engine::Engine e({.fixedDeltaTime = 0.02f, .randomSeed = 7, .logToConsole = false});
  engine::PhysicsWorld& physics = engine::InstallPhysics(e);
  e.Scenes().CreateScene("Replay");
  auto& ground = e.CreateGameObject("Ground");
  ground.GetTransform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<engine::BoxCollider>().size = {30, 1, 30};
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < r.bodies; ++i) {
    auto& o = e.CreateGameObject("Body");
    // Integer division makes layers of 5 by 5. Body 7 sits at x = 0 plus jitter, y = 0.6, z =
    // -1.1; body 25 starts the second layer at y = 1.8.
    glm::vec3 at{(i % 5) * 1.1f - 2.2f + e.GetRandom().Range(-0.1f, 0.1f), 0.6f + (i / 25) * 1.2f,
                 ((i / 5) % 5) * 1.1f - 2.2f};
    if (i == 0) at.x += r.nudge;
    o.GetTransform().SetPosition(at);
    o.GetTransform().SetLocalEuler({0, e.GetRandom().Range(0.0f, 90.0f), 0});
    if (i % 2)
      o.AddComponent<engine::BoxCollider>().size = {0.8f, 0.8f, 0.8f};
    else
      o.AddComponent<engine::SphereCollider>().radius = 0.45f;
    bodies.push_back(&o.AddComponent<Rigidbody>());
  }
  if (r.ragdoll) {
    Rigidbody* previous = nullptr;
    for (int i = 0; i < 5; ++i) {
      auto& part = e.CreateGameObject("Part");
      part.GetTransform().SetPosition({0, 8.0f - i * 0.8f, 0});
      auto& capsule = part.AddComponent<engine::CapsuleCollider>();
      capsule.radius = 0.2f;
      capsule.height = 0.8f;
      auto& rb = part.AddComponent<Rigidbody>();
      if (previous) {
        auto& joint = part.AddComponent<engine::CharacterJoint>();
        joint.connectedBody = previous;
        // Parts are 0.8 apart, so an anchor 0.4 above the centre is the midpoint to the part
        // before: part 1 at y = 7.2 is joined at 7.6, halfway to 8.0.
        joint.anchor = {0, 0.4f, 0};
        joint.axis = {0, 1, 0};
      }
      previous = &rb;
      bodies.push_back(&rb);
    }
  }
  for (int s = 0; s < r.steps; ++s) {
    // Events fire before the step of that index. With 240 steps the blast comes ahead of step 80
    // and the gravity change ahead of step 120.
    if (r.explode && s == r.steps / 3)
      for (Rigidbody* rb : bodies) rb->AddExplosionForce(300.0f, {0, 0, 0}, 6.0f, 1.0f);
    if (r.flipGravity && s == r.steps / 2) physics.SetGravity({2, -4, 0});
    e.Step(0.02f);
  }
  std::uint64_t h = 1469598103934665603ull;
  for (Rigidbody* rb : bodies) {
    glm::vec3 p = rb->Position();
    glm::quat q = rb->Rotation();
    for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) Mix(h, f);
    for (float f : {rb->Velocity().x, rb->Velocity().y, rb->Velocity().z}) Mix(h, f);
  }
  return h;
}

TEST(Determinism, AReplayedSimulationHashesTheSameAndNoticesAChange) {
  const Replay replays[] = {
      {"a settling pile", 25, 200, false, false, false, 0.0f},
      {"an exploded pile under new gravity", 50, 240, true, true, false, 0.0f},
      {"a ragdoll dropped on a pile", 25, 200, false, false, true, 0.0f},
  };
  for (const Replay& r : replays) {
    SCOPED_TRACE(r.name);
    std::uint64_t first = StateHashAfter(r);
    EXPECT_EQ(StateHashAfter(r), first);
    // The copy differs by one millimetre-scale offset on body 0, which shows that the hash really
    // depends on the simulated state.
    Replay nudged = r;
    nudged.nudge = 0.001f;
    EXPECT_NE(StateHashAfter(nudged), first);
  }
}

}  // namespace
}  // namespace physics_test
