// One frame over 10,000 components, and an event invoke over 100 listeners,
// each also as a fraction of the 16.7 ms frame budget ("budget" counter).
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/event_wrapper.h"

namespace {

constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

class Spinner : public engine::Component {
 public:
  void OnUpdate() override {
    angle += 90.0f * GetEngine().GetTime().deltaTime;
    if (angle > 360.0f) angle -= 360.0f;
  }
  float angle = 0.0f;
};

class Listener : public engine::Component {
 public:
  void Handle(int v) { sum += v; }
  long long sum = 0;
};

void ReportBudget(benchmark::State& state) {
  state.counters["budget"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrameBudgetSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FrameWith10000Components(benchmark::State& state) {
  engine::Engine e({.fixedDeltaTime = 0.02f, .randomSeed = 0, .logToConsole = false});
  // 1,000 objects of ten components each, like a busy level.
  for (int i = 0; i < 1000; ++i) {
    auto& o = e.CreateGameObject("Object");
    for (int k = 0; k < 10; ++k) o.AddComponent<Spinner>();
  }
  e.Step(1.0f / 60.0f);
  for (auto _ : state) e.Step(1.0f / 60.0f);
  ReportBudget(state);
}
BENCHMARK(BM_FrameWith10000Components);

void BM_InvokeWith100Listeners(benchmark::State& state) {
  engine::Engine e({.fixedDeltaTime = 0.02f, .randomSeed = 0, .logToConsole = false});
  engine::EventWrapper<int> event;
  for (int i = 0; i < 100; ++i)
    event.AddListener(&e.CreateGameObject("L").AddComponent<Listener>(), &Listener::Handle);
  for (auto _ : state) event.Invoke(1);
  ReportBudget(state);
}
BENCHMARK(BM_InvokeWith100Listeners);

}  // namespace

BENCHMARK_MAIN();
