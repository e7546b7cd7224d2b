// Headless simulation speed: a whole bot level, as simulated seconds per wall
// second, and the mean frame's CPU time as a fraction of the 16.7 ms budget.
//   BM_BotLevel:          the bot and the game together, from boot to the next level.
//   BM_GameStepBotLevel:  the same level, but only the game's step is timed (the
//                         bot's own frame is left out); goal: step_ms <= 0.08.
//   BM_GameStepIdle:      the first level with no one playing (the bot off), the
//                         player standing on the island, 3000 frames.
//   BM_DumpLevelCold/N:   what `--level N --dump-level` costs beyond setting the
//                         game up: the level generated once in a fresh game,
//                         nothing cached yet; goal: dump_ms <= 10.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "app/bot.h"
#include "app/game_app.h"
#include "game/level/level_dump.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

using Clock = std::chrono::steady_clock;

enum class Player { Bot, Nobody };

// A fresh game booted in its own empty data folder (headless, the default
// play), and the bot that plays it unless told; counts the levels started.
struct BenchGame {
  explicit BenchGame(const char* folder, Player player = Player::Bot)
      : dir(ResetDir(folder)), game(Options(dir)) {
    game.Boot();
    if (player == Player::Bot) bot.emplace(game.GetEngine(), app::BotDef{});
    game.AddEventObserver([this](const std::string& event, const std::string&) {
      if (event == "onLevelGenerationStarted") ++starts;
    });
  }

  // One level: from boot until the next level starts (or three minutes).
  // `timed` wraps each frame's step; the bot's own frame runs outside it.
  template <class Timed>
  long long PlayOneLevel(Timed&& timed) {
    long long frames = 0;
    for (int i = 0; i < 60 * 60 * 3 && starts < 2; ++i) {
      bot->Update();
      timed([this] { game.Step(kFrame); });
      ++frames;
    }
    return frames;
  }

  static std::filesystem::path ResetDir(const char* folder) {
    std::filesystem::path d = std::filesystem::temp_directory_path() / folder;
    std::filesystem::remove_all(d);
    return d;
  }
  static app::AppOptions Options(const std::filesystem::path& d) {
    app::AppOptions options;
    options.headless = true;
    options.dataDir = d.string();
    return options;
  }

  std::filesystem::path dir;
  app::GameApp game;
  std::optional<app::Bot> bot;
  int starts = 0;
};

void BM_BotLevel(benchmark::State& state) {
  double simSeconds = 0.0, wallSeconds = 0.0;
  long long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BenchGame run("chompion-bench-headless");
    state.ResumeTiming();
    auto& time = run.game.GetEngine().GetTime();
    double simStart = time.time;
    auto start = Clock::now();
    frames += run.PlayOneLevel([](auto&& step) { step(); });
    wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    simSeconds += time.time - simStart;
  }
  state.counters["sim_per_wall"] = simSeconds / wallSeconds;
  state.counters["frame_budget"] =
      (wallSeconds / static_cast<double>(frames)) / kFrameBudgetSeconds;
}
BENCHMARK(BM_BotLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

void ReportStep(benchmark::State& state, double stepSeconds, long long frames) {
  double frame = stepSeconds / static_cast<double>(frames);
  state.counters["step_ms"] = frame * 1e3;
  state.counters["frame_budget"] = frame / kFrameBudgetSeconds;
  state.counters["frames"] = static_cast<double>(frames);
}

void BM_GameStepBotLevel(benchmark::State& state) {
  double stepSeconds = 0.0;
  long long frames = 0;
  for (auto _ : state) {
    BenchGame run("chompion-bench-headless-step");
    frames += run.PlayOneLevel([&stepSeconds](auto&& step) {
      auto start = Clock::now();
      step();
      stepSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    });
  }
  state.SetIterationTime(stepSeconds / static_cast<double>(state.iterations()));
  ReportStep(state, stepSeconds, frames);
}
BENCHMARK(BM_GameStepBotLevel)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_GameStepIdle(benchmark::State& state) {
  constexpr int kSettle = 120;  // the level built and its first frames done
  constexpr int kFrames = 3000;
  double stepSeconds = 0.0;
  long long frames = 0;
  for (auto _ : state) {
    BenchGame run("chompion-bench-headless-idle", Player::Nobody);
    app::GameApp& game = run.game;
    for (int i = 0; i < kSettle; ++i) game.Step(kFrame);
    auto start = Clock::now();
    for (int i = 0; i < kFrames; ++i) game.Step(kFrame);
    stepSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    frames += kFrames;
  }
  state.SetIterationTime(stepSeconds / static_cast<double>(state.iterations()));
  ReportStep(state, stepSeconds, frames);
}
BENCHMARK(BM_GameStepIdle)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_DumpLevelCold(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "chompion-bench-headless-dump";
  fs::remove_all(dir);
  const int level = static_cast<int>(state.range(0));
  double seconds = 0.0;
  int runs = 0;
  for (auto _ : state) {
    ++runs;
    app::AppOptions options;
    options.headless = true;
    options.dataDir = dir.string();
    options.level = level;
    options.dumpLevel = true;
    app::GameApp game(options, app::GameApp::StoreAccess::ReadOnly);
    auto start = Clock::now();
    auto layout = game::DumpLevel(game.GetEngine(), level);
    const double once = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(once);
    seconds += once;
    benchmark::DoNotOptimize(layout);
  }
  state.counters["dump_ms"] = seconds / runs * 1e3;
}
BENCHMARK(BM_DumpLevelCold)
    ->Arg(1)
    ->Arg(7)
    ->Arg(30)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
