// The particle update's cost for 2,000 live particles, as a share of one
// 60 Hz frame (16.7 ms). Goal: well under 3% of a frame on one core.
//
// Each case warms its effects up to a steady 2,000 particles (births match
// deaths), then times the particles module's per-frame update alone.
// Counters: particles (live during the timing), mean_us / p99_us per update,
// mean_frame / p99_frame as the fraction of the frame budget (0.01 = 1%).
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/particles/particles.h"

namespace {

constexpr double kFrameBudgetUs = 16'700.0;
constexpr float kFrame = 1.0f / 60.0f;

// A busy effect: random lifetimes, speeds and sizes, gravity and drag, size
// and colour curves, so every per-particle path runs.
void BusyEffect(engine::ParticleSystem& s, int particles, float lifetime) {
  s.maxParticles = particles;
  s.rateOverTime = static_cast<float>(particles) / lifetime * 1.2f;  // keeps it full
  s.startLifetime = {lifetime * 0.75f, lifetime * 1.25f};
  s.startSpeed = {2.0f, 6.0f};
  s.startSize = {0.1f, 0.4f};
  s.startColors = {{1.0f, 0.8f, 0.2f, 1.0f}, {1.0f, 0.4f, 0.1f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
  s.gravityModifier = 0.6f;
  s.drag = 0.3f;
  s.shape.type = engine::EmitterShapeType::Cone;
  s.shape.angle = 30.0f;
  s.sizeOverLifetime = {{0.0f, 0.2f}, {0.2f, 1.0f}, {1.0f, 0.0f}};
  s.colorOverLifetime = {{0.0f, {1, 1, 1, 1}}, {0.7f, {1, 1, 1, 0.8f}}, {1.0f, {1, 1, 1, 0}}};
}

void RunCase(benchmark::State& state, int systems, engine::ParticleSpace space) {
  engine::Engine engine(engine::EngineDef{.logToConsole = false});
  engine.Scenes().CreateScene("Bench");
  engine::Particles& particles = engine::InstallParticles(engine);
  const int each = 2000 / systems;
  for (int i = 0; i < systems; ++i) {
    engine::GameObject& object = engine.CreateGameObject("Effect");
    object.SetActive(false);
    object.GetTransform().SetLocalPosition(
        {static_cast<float>(i % 8), 0.0f, static_cast<float>(i / 8)});
    auto& system = object.AddComponent<engine::ParticleSystem>();
    BusyEffect(system, each, 2.0f);
    system.simulationSpace = space;
    system.randomSeed = i + 1;
    object.SetActive(true);
  }
  for (int frame = 0; frame < 4 * 60; ++frame) engine.Step(kFrame);  // warm up: full and steady

  std::vector<double> samplesUs;
  samplesUs.reserve(static_cast<std::size_t>(state.max_iterations));
  int live = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    particles.Update();
    const auto end = std::chrono::steady_clock::now();
    samplesUs.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    live = particles.LiveParticleCount();
    benchmark::DoNotOptimize(live);
  }
  if (samplesUs.empty()) return;
  double total = 0.0;
  for (double s : samplesUs) total += s;
  std::sort(samplesUs.begin(), samplesUs.end());
  const double mean = total / static_cast<double>(samplesUs.size());
  const double p99 = samplesUs[static_cast<std::size_t>(0.99 * (samplesUs.size() - 1))];
  state.counters["particles"] = live;
  state.counters["mean_us"] = mean;
  state.counters["p99_us"] = p99;
  state.counters["mean_frame"] = mean / kFrameBudgetUs;
  state.counters["p99_frame"] = p99 / kFrameBudgetUs;
  if (live < 1900) state.SkipWithError("the effects did not reach 2,000 live particles");
}

// One big fountain of 2,000.
void BM_Update2000_OneSystem(benchmark::State& state) {
  RunCase(state, 1, engine::ParticleSpace::World);
}
BENCHMARK(BM_Update2000_OneSystem)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Forty effects of 50 each: the game's usual case of many small effects.
void BM_Update2000_FortySystems(benchmark::State& state) {
  RunCase(state, 40, engine::ParticleSpace::World);
}
BENCHMARK(BM_Update2000_FortySystems)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Local space: each particle is carried through its object's transform.
void BM_Update2000_LocalSpace(benchmark::State& state) {
  RunCase(state, 1, engine::ParticleSpace::Local);
}
BENCHMARK(BM_Update2000_LocalSpace)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
