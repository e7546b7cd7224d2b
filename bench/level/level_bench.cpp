// Generating a level of the game's content, as a fraction of the 16.7 ms
// frame budget ("budget" counter): the whole generation (the segments'
// copies, their own set-up, the score blocks and the islands, with the
// physics colliders registered), for levels across the fixed levels and the
// repeating cycle. Goal: under one budget for any level up to 100.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/assets/assets.h"
#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_components.h"
#include "engine/spline/spline_component.h"
#include "game/core/game_settings.h"
#include "game/level/level_components.h"
#include "game/level/level_dump.h"

namespace {

constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

void ReportBudget(benchmark::State& state) {
  state.counters["budget"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrameBudgetSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct Game {
  Game() : engine({.fixedDeltaTime = 0.02f, .randomSeed = 0, .logToConsole = false}) {
    assets = &engine.SetModule(std::make_shared<engine::Assets>(
        std::string(CHOMPION_SOURCE_DIR) + "/assets", engine.GetLog()));
    engine.SetModule(std::make_shared<engine::Templates>(engine, *assets));
    game::RegisterLevelComponents(engine.Registry());
    engine::RegisterSplineComponents(engine.Registry());
    engine::RegisterRenderComponents(engine.Registry());
    engine::InstallPhysics(engine);
    game::RegisterLevelContentKinds(*assets);
    engine::AssetErrors ignored;
    if (const auto* loaded = assets->Load<game::GameSettings>(game::kGameSettingsPath, ignored))
      settings = *loaded;
    if (settings.bonusDistanceBlockPrefab.Empty())
      settings.bonusDistanceBlockPrefab.SetPath("templates/blocks/bonus_distance_block");
    if (settings.numberOfBonusScoreBlocks <= 0) settings.numberOfBonusScoreBlocks = 10;
    if (settings.islandsData.empty()) {
      settings.islandsData.resize(2);
      settings.islandsData[0].islandPrefab.SetPath("templates/islands/palm_islet");
      settings.islandsData[1].islandPrefab.SetPath("templates/islands/lighthouse_islet");
    }
  }
  engine::Engine engine;
  engine::Assets* assets = nullptr;
  game::GameSettings settings;
};

// One level, generated again each iteration (the templates' text is parsed
// once and cached, as in the game after the first level).
void BM_GenerateLevel(benchmark::State& state) {
  Game game;
  const int level = static_cast<int>(state.range(0));
  game::LevelDumpOptions options{.levelNumber = level, .settings = &game.settings, .maxFrames = 30};
  game::DumpLevel(game.engine, options);  // warm the caches
  for (auto _ : state) {
    auto layout = game::DumpLevel(game.engine, options);
    benchmark::DoNotOptimize(layout);
  }
  ReportBudget(state);
}
BENCHMARK(BM_GenerateLevel)
    ->Arg(1)
    ->Arg(10)
    ->Arg(20)
    ->Arg(30)
    ->Arg(64)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
