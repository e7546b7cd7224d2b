// One physics step of an island scene: 300 bodies (spheres and boxes, like an
// island full of food) on a ground plane, plus a 10-part ragdoll with 9
// joints, as a fraction of the 16.7 ms frame budget ("budget" counter).
//   Settled: after five seconds, when most of the pile has come to rest.
//   Awake:   every body is kept moving (a small push each step), the worst case.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

constexpr double kFrameBudgetSeconds = 1.0 / 60.0;
// One step covers more simulated time than a frame (0.02 s against 1/60 s), so steady play needs
// 50 steps for each 60 frames; the budget share is per step.
constexpr float kStep = 0.02f;

// The rate flag divides iterations * budget by the measured time, and the invert flag turns that
// over, leaving mean step time / frame budget. A mean step of 167 us gives about 0.01.
void ReportBudget(benchmark::State& state) {
  state.counters["budget"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrameBudgetSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The raw pointers refer to things held by `engine`, so they are usable only while this struct
// lives.
struct Island {
  engine::Engine engine{{.fixedDeltaTime = kStep, .randomSeed = 1, .logToConsole = false}};
  engine::PhysicsWorld* physics = nullptr;
  std::vector<engine::Rigidbody*> food;
  std::vector<engine::Rigidbody*> ragdoll;

  Island() {
    physics = &engine::InstallPhysics(engine);
    engine.Scenes().CreateScene("Island");
    auto& ground = engine.CreateGameObject("Ground");
    // The box is 1 high, so a centre at -0.5 puts its top face at y = 0.
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().size = {80, 1, 80};
    for (int i = 0; i < 300; ++i) {
      auto& o = engine.CreateGameObject("Food");
      // A grid of 20 columns by 15 rows, x from -15.2 to 15.2 and z from -12 to 10.4. The 1.6
      // spacing exceeds a box's diagonal (about 1.13), so no two overlap at any yaw, and the
      // lowest start, 0.6, clears the ground.
      o.GetTransform().SetPosition({(i % 20) * 1.6f - 15.2f,
                                    0.6f + engine.GetRandom().Range(0.0f, 0.5f),
                                    (i / 20) * 1.6f - 12.0f});
      o.GetTransform().SetLocalEuler({0, engine.GetRandom().Range(0.0f, 90.0f), 0});
      if (i % 2)
        o.AddComponent<engine::BoxCollider>().size = {0.8f, 0.8f, 0.8f};
      else
        o.AddComponent<engine::SphereCollider>().radius = 0.45f;
      food.push_back(&o.AddComponent<engine::Rigidbody>());
    }
    BuildRagdoll({0, 4, 20});
  }

  // The joint sits on the child and points at `parent`, so a parent must be built before its
  // children. With a null parent there is no joint, and `anchor` and `jointAxis` go unused.
  engine::Rigidbody& Part(const char* name, glm::vec3 at, float radius, float height,
                          engine::Axis axis, engine::Rigidbody* parent, glm::vec3 anchor,
                          glm::vec3 jointAxis) {
    auto& o = engine.CreateGameObject(name);
    o.GetTransform().SetPosition(at);
    auto& capsule = o.AddComponent<engine::CapsuleCollider>();
    capsule.radius = radius;
    capsule.height = height;
    capsule.direction = axis;
    auto& rb = o.AddComponent<engine::Rigidbody>();
    if (parent) {
      auto& joint = o.AddComponent<engine::CharacterJoint>();
      joint.connectedBody = parent;
      joint.anchor = anchor;
      joint.axis = jointAxis;
    }
    ragdoll.push_back(&rb);
    return rb;
  }

  // Pelvis, chest (with the head), two upper arms, two forearms, two thighs
  // and two shins: ten capsules held by nine cone-twist joints.
  void BuildRagdoll(glm::vec3 at) {
    using engine::Axis;
    glm::vec3 up{0, 1, 0}, right{1, 0, 0};
    auto& pelvis = Part("Pelvis", at, 0.2f, 0.6f, Axis::X, nullptr, {}, up);
    auto& chest = Part("Chest", at + glm::vec3(0, 0.7f, 0), 0.25f, 0.9f, Axis::Y, &pelvis,
                       {0, -0.35f, 0}, up);
    // The anchor is an offset from the part's own centre: -0.55 + 0.25 puts the shoulder at x =
    // -0.3. The forearm's, -1.05 + 0.25 = -0.8, meets this arm's outer end, -0.55 - 0.25. Moving a
    // part means changing its anchor too.
    auto& armL = Part("UpperArmL", at + glm::vec3(-0.55f, 0.9f, 0), 0.08f, 0.5f, Axis::X, &chest,
                      {0.25f, 0, 0}, right);
    Part("ForearmL", at + glm::vec3(-1.05f, 0.9f, 0), 0.07f, 0.5f, Axis::X, &armL, {0.25f, 0, 0},
         right);
    auto& armR = Part("UpperArmR", at + glm::vec3(0.55f, 0.9f, 0), 0.08f, 0.5f, Axis::X, &chest,
                      {-0.25f, 0, 0}, right);
    Part("ForearmR", at + glm::vec3(1.05f, 0.9f, 0), 0.07f, 0.5f, Axis::X, &armR, {-0.25f, 0, 0},
         right);
    auto& thighL = Part("ThighL", at + glm::vec3(-0.2f, -0.5f, 0), 0.1f, 0.6f, Axis::Y, &pelvis,
                        {0, 0.3f, 0}, up);
    Part("ShinL", at + glm::vec3(-0.2f, -1.1f, 0), 0.08f, 0.6f, Axis::Y, &thighL, {0, 0.3f, 0}, up);
    auto& thighR = Part("ThighR", at + glm::vec3(0.2f, -0.5f, 0), 0.1f, 0.6f, Axis::Y, &pelvis,
                        {0, 0.3f, 0}, up);
    Part("ShinR", at + glm::vec3(0.2f, -1.1f, 0), 0.08f, 0.6f, Axis::Y, &thighR, {0, 0.3f, 0}, up);
  }

  void KeepMoving(int step) {
    // The push reverses every 50 steps (1 s), so over 100 steps it sums to zero rather than
    // driving the food one way.
    float s = (step % 100) < 50 ? 1.0f : -1.0f;
    for (auto* rb : food) rb->AddForce({0.8f * s, 0, 0.5f * s}, engine::ForceMode::Acceleration);
    // `front()` is the pelvis because BuildRagdoll makes it first; the joints pass the kick on to
    // the other parts.
    if (step % 40 == 0) ragdoll.front()->AddForce({0, 40, 10}, engine::ForceMode::Impulse);
  }
};

void BM_IslandStepSettled(benchmark::State& state) {
  Island island;
  // Stepping the physics directly leaves the engine's other frame work out of the figure.
  for (int i = 0; i < 250; ++i) island.physics->Step(kStep);
  for (auto _ : state) island.physics->Step(kStep);
  ReportBudget(state);
  // These counts are read once, after the timed loop, so they describe the final state and not an
  // average.
  state.counters["bodies"] = island.physics->BodyCount();
  state.counters["awake"] = island.physics->AwakeBodyCount();
  state.counters["pairs"] = island.physics->ContactPairCount();
}
BENCHMARK(BM_IslandStepSettled)->Unit(benchmark::kMicrosecond);

void BM_IslandStepAwake(benchmark::State& state) {
  Island island;
  // The count runs on from the warm-up into the timed loop, so the push pattern continues
  // unbroken: timing starts at step 100, the start of a new cycle.
  int step = 0;
  for (; step < 100; ++step) {
    island.KeepMoving(step);
    island.physics->Step(kStep);
  }
  for (auto _ : state) {
    // The pushes are inside the timed loop, so their cost is part of the result.
    island.KeepMoving(step++);
    island.physics->Step(kStep);
  }
  ReportBudget(state);
  state.counters["bodies"] = island.physics->BodyCount();
  state.counters["awake"] = island.physics->AwakeBodyCount();
  state.counters["pairs"] = island.physics->ContactPairCount();
}
BENCHMARK(BM_IslandStepAwake)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
