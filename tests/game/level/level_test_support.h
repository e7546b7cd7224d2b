#pragma once
// Shared set-up of the level tests: a scratch assets folder, an engine with
// the assets and template modules and the level's component types, and the
// small segment templates most cases build from.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/animation/animation_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics_def.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_components.h"
#include "engine/spline/spline_component.h"
#include "game/boss/boss_components.h"
#include "game/core/dvr.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/island/unlock_island.h"
#include "game/level/level_components.h"
#include "game/ui/ui_components.h"
#include "game/util/util_components.h"
#include "game/world/world_components.h"
#include "tests/support/scratch_dir.h"

namespace level_test {

namespace fs = std::filesystem;

inline fs::path RepoRoot() {
  const char* root = std::getenv("CHOMPION_ROOT");
  return root ? fs::path(root) : fs::current_path();
}

// A scratch assets folder that goes away with the test.
class TempAssets {
 public:
  TempAssets() : root_(scratch_.Path()) {}
  void Write(const std::string& path, const std::string& text) const {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }
  const fs::path& Root() const { return root_; }

 private:
  test_support::ScratchDir scratch_{"level"};
  fs::path root_;
};

// An engine with Assets and Templates over `root`, the level's and the
// spline's component types, and the level content kinds.
struct LevelEngine {
  explicit LevelEngine(const fs::path& root)
      : engine(engine::EngineDef{.fixedDeltaTime = 0.02f, .randomSeed = 0, .logToConsole = false}),
        capture(engine.GetLog()) {
    assets = &engine.SetModule(std::make_shared<engine::Assets>(root, engine.GetLog()));
    templates = &engine.SetModule(std::make_shared<engine::Templates>(engine, *assets));
    templates->InstallChecker();
    game::RegisterLevelComponents(engine.Registry());
    engine::RegisterSplineComponents(engine.Registry());
    engine::RegisterPhysicsComponents(engine.Registry());
    engine::RegisterRenderComponents(engine.Registry());
    game::RegisterLevelContentKinds(*assets);
    // The real content fills its markers with world objects: their types and
    // the named physics layers must be known.
    game::RegisterWorldComponents(engine.Registry());
    game::RegisterBossComponents(engine.Registry());
    game::RegisterIslandComponents(engine.Registry());
    game::RegisterUtilComponents(engine.Registry());
    // World labels ("NEED LEVEL 2") take their text from the language files.
    game::RegisterGameUiComponents(engine.Registry());
    engine::RegisterAnimationComponents(engine.Registry());
    engine::RegisterParticleComponents(engine.Registry());
    if (fs::exists(root / "physics.json"))
      engine::InstallPhysics(engine, engine::LoadPhysicsDef(*assets));
    scene = &engine.Scenes().CreateScene("2_Game");
    engine.Scenes().SetActiveScene(*scene);
  }
  ~LevelEngine() { engine.Quit(); }

  game::GameEvents& AddEvents() {
    return scene->CreateObject("GameEvents").AddComponent<game::GameEvents>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(1.0f / 60.0f);
  }

  engine::Engine engine;
  engine::LogCapture capture;
  engine::Assets* assets = nullptr;
  engine::Templates* templates = nullptr;
  engine::Scene* scene = nullptr;
};

// Points `settings` at the level-generation file `path` through the
// override; returns the errors of loading it.
inline engine::AssetErrors UseLevelGenerationData(game::GameSettings& settings,
                                                  engine::Assets& assets, const std::string& path) {
  settings.levelGenerationOverrideEnabled = true;
  settings.levelGenerationDataOverride.SetPath(path);
  engine::AssetErrors errors;
  settings.levelGenerationDataOverride.Resolve(assets, errors);
  return errors;
}

// Small segments: a start island 10 long with two variants, a bridge 20
// long, an arena 10 long, a score block 4 long. Every one runs along +Z with
// its entrance at its origin.
inline void WriteBasicSegments(const TempAssets& assets) {
  assets.Write("templates/start.json", R"({
    "name": "Start",
    "components": [
      {"type": "LevelSegment", "entrance": "Entrance", "exit": "Exit"},
      {"type": "StartSegment", "floorMeshRenderer": "Floor", "pointToGateArrow": "Arrow",
       "startSegmentRandomizationData": [
        {"playerStartTransform": "A/Spawn", "levelObjects": "A"},
        {"playerStartTransform": "B/Spawn", "levelObjects": "B"},
        {"playerStartTransform": "C/Spawn", "levelObjects": "C"}]}],
    "children": [
      {"name": "Entrance"},
      {"name": "Exit", "position": [0, 0, 10]},
      {"name": "Arrow"},
      {"name": "Floor", "components": [{"type": "MeshRenderer", "mesh": "Cylinder"}]},
      {"name": "A", "children": [{"name": "Spawn", "position": [1, 0, 2]}]},
      {"name": "B", "children": [{"name": "Spawn", "position": [2, 0, 2]}]},
      {"name": "C", "children": [{"name": "Spawn", "position": [3, 0, 2]}]}]})");
  assets.Write("templates/runner.json", R"({
    "name": "Runner",
    "components": [
      {"type": "LevelSegment", "entrance": "Entrance", "exit": "Exit"},
      {"type": "RunnerSegment", "runnerPathSpline": "Path", "runnerSectionMeshRenderer": "Ground"}],
    "children": [
      {"name": "Entrance"},
      {"name": "Exit", "position": [0, 0, 20]},
      {"name": "Path", "components": [
        {"type": "SplineComponent", "points": [[0, 0, 0], [0, 0, 20]], "curve": "Linear"}]},
      {"name": "Ground", "components": [{"type": "RunnerGround"}, {"type": "MeshRenderer"}]}]})");
  assets.Write("templates/end.json", R"({
    "name": "End",
    "components": [
      {"type": "LevelSegment", "entrance": "Entrance", "exit": "Exit"},
      {"type": "EndSegment", "bossFightPlayerTransform": "PlayerPose",
       "bossFightBossTransform": "BossPose", "bossPlaceholderPrefab": "templates/boss"}],
    "children": [
      {"name": "Entrance"},
      {"name": "Exit", "position": [0, 0, 10]},
      {"name": "PlayerPose", "position": [0, 0, 4]},
      {"name": "BossPose", "position": [0, 0, 6], "rotation": [0, 180, 0]}]})");
  assets.Write("templates/boss.json", R"({"name": "Boss"})");
  assets.Write("templates/block.json", R"({
    "name": "Block",
    "components": [
      {"type": "LevelSegment", "entrance": "Entrance", "exit": "Exit"},
      {"type": "BonusDistanceBlock", "distanceText": "Label", "partsToColor": ["Top", "Side"]}],
    "children": [
      {"name": "Entrance"},
      {"name": "Exit", "position": [0, 0, 4]},
      {"name": "Label", "components": [{"type": "TextLabel"}]},
      {"name": "Top", "components": [{"type": "MeshRenderer", "color": "#FFFFFF"}]},
      {"name": "Side", "components": [{"type": "MeshRenderer", "color": "#FFFFFF"}]}]})");
}

// Settings for generated test levels: `blocks` score blocks of three colours.
inline game::GameSettings BasicSettings(int blocks = 5) {
  game::GameSettings settings;
  settings.numberOfBonusScoreBlocks = blocks;
  settings.bonusDistanceBlockPrefab.SetPath("templates/block");
  settings.endBonusBlocksColors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  settings.bossBallDestroyDistanceSplineEnd = 2.0f;
  return settings;
}

// A default-kind file with one fixed level of the given layout.
inline void WriteSingleLevel(const TempAssets& assets, const std::string& layoutJson) {
  assets.Write("data/levels/layouts/test.json", layoutJson);
  assets.Write("data/levels/test.json", R"({"kind": "DefaultLevelGenerationData",
    "fixedLevels": [], "randomLevels": [{"levelData": "data/levels/layouts/test", "bossDamagePerPunch": 2}]})");
}

inline const char* kStartRunnerEnd = R"({"sequences": [
  {"levelSegments": [{"levelSegment": "templates/start"}]},
  {"levelSegments": [{"levelSegment": "templates/runner"}]},
  {"levelSegments": [{"levelSegment": "templates/end"}]}]})";

}  // namespace level_test
