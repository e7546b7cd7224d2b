// The peer scene: a floor 40 x 1 x 40 and N spheres (radius 0.5 m, mass 1 kg)
// dropped in layers of 15 x 15, gravity -9.81, 10 solver iterations, a fixed
// 0.02 s step, no body ever sleeping, 3000 frames of one step each.
//   BM_PeerEngine/N:  the scene built from our components, one Engine::Step a frame.
//   BM_PeerBullet/N:  the same scene straight on Bullet, one stepSimulation a frame.
//   BM_PeerRatio/N:   both side by side, stepped in turn 50 frames at a time;
//                     "ratio" is engine time over Bullet time (the goal: at
//                     most 1.1), "ratio_median" the median of the blocks'
//                     ratios and "ratio_p10"/"ratio_p90" their spread.
//   BM_TenThousandCounters: 10,000 objects, each with one component that
//                     counts its frames; the time is one frame.
// "frame_us" is the mean time of one frame; "budget" is that as a fraction of
// a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

constexpr double kFrameBudgetSeconds = 1.0 / 60.0;
constexpr float kStep = 0.02f;
constexpr int kFrames = 3000;
constexpr int kPerSide = 15;
constexpr float kRadius = 0.5f;
constexpr float kSpacing = 1.05f;  // a little air between neighbours
constexpr float kFriction = 0.6f;  // the engine's default, given to Bullet too

glm::vec3 SpherePlace(int i) {
  int layer = i / (kPerSide * kPerSide);
  int inLayer = i % (kPerSide * kPerSide);
  float half = (kPerSide - 1) * kSpacing * 0.5f;
  return {(inLayer % kPerSide) * kSpacing - half, kRadius + 0.1f + layer * kSpacing,
          (inLayer / kPerSide) * kSpacing - half};
}

// ---------------------------------------------------------------- our engine

struct EngineScene {
  engine::Engine engine{{.fixedDeltaTime = kStep, .randomSeed = 1, .logToConsole = false}};
  std::vector<engine::Rigidbody*> spheres;

  explicit EngineScene(int count) {
    engine::PhysicsDef def;
    def.gravity = {0.0f, -9.81f, 0.0f};
    def.solverIterations = 10;
    engine::InstallPhysics(engine, def);
    engine.Scenes().CreateScene("Peer");
    auto& floor = engine.CreateGameObject("Floor");
    floor.GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
    floor.AddComponent<engine::BoxCollider>().size = {40.0f, 1.0f, 40.0f};
    for (int i = 0; i < count; ++i) {
      auto& o = engine.CreateGameObject("Sphere");
      o.GetTransform().SetPosition(SpherePlace(i));
      o.AddComponent<engine::SphereCollider>().radius = kRadius;
      auto& rb = o.AddComponent<engine::Rigidbody>();
      rb.mass = 1.0f;
      rb.angularDrag = 0.0f;
      spheres.push_back(&rb);
    }
  }

  void Frame() {
    for (engine::Rigidbody* rb : spheres) rb->WakeUp();  // never sleeping
    engine.Step(kStep);
  }
};

// ---------------------------------------------------------------- Bullet alone

struct BulletScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape floorShape{btVector3(20.0f, 0.5f, 20.0f)};
  btSphereShape sphereShape{kRadius};
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  explicit BulletScene(int count) {
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    world.getSolverInfo().m_numIterations = 10;
    Add(floorShape, 0.0f, {0.0f, -0.5f, 0.0f});
    for (int i = 0; i < count; ++i) Add(sphereShape, 1.0f, SpherePlace(i));
  }
  ~BulletScene() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }

  void Add(btCollisionShape& shape, float mass, glm::vec3 at) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f) shape.calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
    info.m_startWorldTransform.setOrigin(btVector3(at.x, at.y, at.z));
    info.m_friction = kFriction;
    auto body = std::make_unique<btRigidBody>(info);
    if (mass > 0.0f) body->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(body.get());
    bodies.push_back(std::move(body));
  }

  void Frame() { world.stepSimulation(kStep, 0, kStep); }
};

template <class Scene>
double RunSeconds(int count) {
  Scene scene(count);
  auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < kFrames; ++f) scene.Frame();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(benchmark::State& state, double seconds, int frames) {
  double frame = seconds / frames;
  state.counters["frame_us"] = frame * 1e6;
  state.counters["budget"] = frame / kFrameBudgetSeconds;
}

template <class Scene>
void BM_Peer(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double total = 0.0;
  int runs = 0;
  for (auto _ : state) {
    double seconds = RunSeconds<Scene>(count);
    state.SetIterationTime(seconds);
    total += seconds;
    ++runs;
  }
  Report(state, total / runs, kFrames);
}

void BM_PeerEngine(benchmark::State& state) {
  BM_Peer<EngineScene>(state);
}
void BM_PeerBullet(benchmark::State& state) {
  BM_Peer<BulletScene>(state);
}
BENCHMARK(BM_PeerEngine)
    ->Arg(300)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerBullet)
    ->Arg(300)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The ratio, measured so that a change in the machine's load falls on both
// sides alike: both scenes are built side by side and stepped in turn, a block
// of frames each, timed by the thread's own processor clock (time spent
// waiting for a processor is not counted). Each block pair gives one ratio;
// the median of them is the figure, the 10th and 90th percentiles its spread.
constexpr int kBlock = 50;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class Scene>
double RunBlock(Scene& scene) {
  const double start = ThreadSeconds();
  for (int f = 0; f < kBlock; ++f) scene.Frame();
  return ThreadSeconds() - start;
}

double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const auto low = static_cast<size_t>(at);
  const size_t high = std::min(low + 1, values.size() - 1);
  return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

void BM_PeerRatio(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double ours = 0.0, bullet = 0.0;
  std::vector<double> ratios;
  for (auto _ : state) {
    EngineScene engineScene(count);
    BulletScene bulletScene(count);
    const double before = ours + bullet;
    for (int block = 0; block < kFrames / kBlock; ++block) {
      // Which goes first alternates, so neither always runs on a cache the
      // other has just filled.
      double e = 0.0, b = 0.0;
      if (block % 2 == 0) {
        e = RunBlock(engineScene);
        b = RunBlock(bulletScene);
      } else {
        b = RunBlock(bulletScene);
        e = RunBlock(engineScene);
      }
      ours += e;
      bullet += b;
      if (b > 0.0) ratios.push_back(e / b);
    }
    state.SetIterationTime(ours + bullet - before);
  }
  const double frames = static_cast<double>(kFrames) * static_cast<double>(state.iterations());
  state.counters["engine_frame_us"] = ours / frames * 1e6;
  state.counters["bullet_frame_us"] = bullet / frames * 1e6;
  state.counters["ratio"] = bullet > 0.0 ? ours / bullet : 0.0;
  if (!ratios.empty()) {
    state.counters["ratio_median"] = Quantile(ratios, 0.5);
    state.counters["ratio_p10"] = Quantile(ratios, 0.1);
    state.counters["ratio_p90"] = Quantile(ratios, 0.9);
  }
}
BENCHMARK(BM_PeerRatio)
    ->Arg(300)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- many components

class FrameCounter : public engine::Component {
 public:
  void OnUpdate() override { ++frames; }
  long long frames = 0;
};

void BM_TenThousandCounters(benchmark::State& state) {
  engine::Engine e({.fixedDeltaTime = kStep, .randomSeed = 0, .logToConsole = false});
  e.Scenes().CreateScene("Counters");
  std::vector<FrameCounter*> counters;
  for (int i = 0; i < 10000; ++i)
    counters.push_back(&e.CreateGameObject("Counter").AddComponent<FrameCounter>());
  e.Step(1.0f / 60.0f);  // their OnStart
  for (auto _ : state) e.Step(1.0f / 60.0f);
  long long sum = 0;
  for (const FrameCounter* c : counters) sum += c->frames;
  benchmark::DoNotOptimize(sum);
  state.counters["budget"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrameBudgetSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TenThousandCounters);

}  // namespace

BENCHMARK_MAIN();
