// Headless simulation speed: a whole bot level, as simulated seconds per wall
// second, and the mean frame's CPU time as a fraction of the 16.7 ms budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/bot.h"
#include "app/game_app.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

void BM_BotLevel(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "chompion-bench-headless";
  double simSeconds = 0.0, wallSeconds = 0.0;
  long long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir);
    app::AppOptions options;
    options.headless = true;
    options.dataDir = dir.string();
    app::GameApp game(options);
    game.Boot();
    app::Bot bot(game.GetEngine(), {});
    int starts = 0;
    game.AddEventObserver([&starts](const std::string& event, const std::string&) {
      if (event == "onLevelGenerationStarted") ++starts;
    });
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    auto& time = game.GetEngine().GetTime();
    double simStart = time.time;
    int limit = 60 * 60 * 3;
    // One level: from boot until the next level starts (or three minutes).
    for (int i = 0; i < limit && starts < 2; ++i) {
      bot.Update();
      game.Step(kFrame);
      ++frames;
    }
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    simSeconds += time.time - simStart;
  }
  state.counters["sim_per_wall"] = simSeconds / wallSeconds;
  state.counters["frame_budget"] =
      (wallSeconds / static_cast<double>(frames)) / kFrameBudgetSeconds;
}
BENCHMARK(BM_BotLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
