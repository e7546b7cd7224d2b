#pragma once
// The game flow as the player meets it, in a small world: a scratch assets
// folder (one character of three levels, one food, a level made of the arena
// and a score block), the build list of the real game (preload, splash, the
// loading scene at index 2 and "2_Game"), both scenes built in code with just
// the flow's objects, on an engine wired by the game's one wiring. The
// fixture stands in for what sits above the flow: the screen manager (told
// when its switches end), the rewarded videos and the loading statistics
// through their flow hooks, and the bridge runner and the boss fight state
// through the component types registered under their names.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/assets/json_fields.h"
#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_components.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/flow/flow_hooks.h"
#include "game/flow/game_lost_state.h"
#include "game/flow/game_runner_state.h"
#include "game/flow/game_state.h"
#include "game/flow/game_won_state.h"
#include "game/flow/level_manager.h"
#include "game/flow/loading_scene_manager.h"
#include "game/flow/main_menu_first_touch_controller.h"
#include "game/flow/main_menu_state.h"
#include "game/flow/player.h"
#include "game/flow/preload_objects_manager.h"
#include "game/level/bonus_distance_block.h"
#include "game/level/end_segment.h"
#include "game/level/level_generator.h"
#include "game/services/analytics_service.h"
#include "game/world/food_data.h"
#include "tests/support/scene_test.h"
#include "tests/support/small_world.h"

namespace flow_test {

namespace fs = std::filesystem;

// The bridge runner as the flow sees it: a component the bridge state
// switches on and off.
class RunnerStub : public engine::Component {};

// The boss fight state's border: it starts disabled, raises onBossFightStarted
// first thing on every enabling, and leaves by enabling the won or lost state
// and then raising onBossFightStateExited.
class BossFightStub : public game::SceneSingleton<BossFightStub> {
 public:
  int enablings = 0;
  void OnCreate() override { SetEnabled(false); }
  void OnEnable() override {
    ++enablings;
    if (auto* hub = game::GameEvents::SceneInstance()) hub->onBossFightStarted.Invoke();
  }
  template <class Next>
  void LeaveFor() {
    SetEnabled(false);
    Next::SceneInstance()->SetEnabled(true);
    if (auto* hub = game::GameEvents::SceneInstance()) hub->onBossFightStateExited.Invoke();
  }
};

// The screen manager: whether a switch is running, and its completion event.
struct FakeScreens {
  bool switching = false;
  engine::EventWrapper<bool> onTransitionComplete;
  void Complete(bool toGameScreen) { onTransitionComplete.Invoke(toGameScreen); }
};

// What a test varies about the content and the game scene.
struct FlowOptions {
  float minimumLoadingScreenTime = 0.0f;
  float gameLostUIDelay = 0.5f;
  float runnerSectionPlayerRunSpeed = 5.0f;
  float playerSpacingBehindBoss = 1.5f;
  bool levelOverrideEnabled = false;
  int levelOverride = 1;
  bool withBossFight = true;
  float waterHeight = -2.0f;
  glm::vec3 playerStart{0.0f, 1.0f, -6.0f};
};

inline constexpr float kFrame = test_support::SceneTest::kFrame;

class FlowScene : public test_support::SceneTest {
 public:
  FlowScene() : SceneTest("flow") {}

  // Ends the run (the in-memory store goes too); Start may begin another.
  void Shutdown() {
    ShutdownEngine();
    events.clear();
    loadingStatistics = 0;
    screens.switching = false;
  }

  // --- Content ---
  void WriteContent() {
    for (int i = 0; i < 3; ++i) {
      nlohmann::json model = {{"name", "Model" + std::to_string(i + 1)}};
      // The second level's model carries an effect, for the warm-up copies.
      if (i == 1)
        model["children"] = {{{"name", "Sparkle"},
                              {"components",
                               {{{"type", "ParticleSystem"},
                                 {"playOnAwake", false},
                                 {"looping", true},
                                 {"rateOverTime", 0.0}}}}}};
      Write("templates/char/l" + std::to_string(i + 1) + ".json", model);
    }
    Write("data/characters/one.json",
          test_support::CharacterRecord(
              1, 1.0, test_support::ThreeCharacterLevels("templates/char/l"), "templates/boss"));
    Write("templates/food.json", {{"name", "Food"}});
    Write("data/foods/food_301.json", test_support::FoodRecord(301, "Apple", "templates/food"));
    Write("templates/boss.json", {{"name", "Boss"}});
    test_support::WriteArenaLevel(*this, {.bossPrefab = "templates/boss", .playerYaw = 30.0f});
  }

  game::GameSettings MakeSettings() const {
    game::GameSettings s =
        test_support::SmallWorldSettings("data/characters/one", "data/foods/food_301");
    s.numberOfBonusScoreBlocks = 2;
    s.bonusDistanceBlockPrefab.SetPath("templates/block");
    s.levelGenerationOverrideEnabled = true;
    s.levelGenerationDataOverride.SetPath("data/levels/test");
    s.minimumLoadingScreenTime = options.minimumLoadingScreenTime;
    s.gameLostUIDelay = options.gameLostUIDelay;
    s.runnerSectionPlayerRunSpeed = options.runnerSectionPlayerRunSpeed;
    s.playerSpacingBehindBoss = options.playerSpacingBehindBoss;
    s.levelOverrideEnabled = options.levelOverrideEnabled;
    s.levelOverride = options.levelOverride;
    return s;
  }

  // --- The engine and the two scenes ---
  // Makes the engine, its modules, the settings and the build list; the game
  // starts with LoadLoadingScene (or Boot, which also waits for the menu).
  void Start() {
    WriteContent();
    game::GameSettings settings = MakeSettings();
    Write("data/settings.json", engine::WriteRecord(settings));
    game::GameDef def = MakeGameDef();
    def.trace = [this](const std::string& event, const std::string& arg) {
      events.push_back(event);
      recorder.Record(event, arg);
    };
    ConnectEngine(std::move(def));
    physics = engine->GetModule<engine::PhysicsWorld>();
    // The bridge runner and the boss fight state, by the names the flow knows them by.
    auto& registry = engine->Registry();
    registry.Register<RunnerStub>(std::string(game::kPlayerRunnerTypeName));
    registry.Register<BossFightStub>(std::string(game::kBossFightStateTypeName));
    InstallHooks();

    auto& kept = engine->Scenes().KeptScene();
    accessor = &AddSettingsAccessor(kept.CreateObject("Accessor"));

    engine->Scenes().SetBuildList(
        {{"0_Preload", {}},
         {"1_Splash", {}},
         {"2_Loading", [this](engine::Engine&, engine::Scene& s) { BuildLoadingScene(s); }},
         {"2_Game", [this](engine::Engine&, engine::Scene& s) { BuildGameScene(s); }}});
  }

  // The screen manager, the rewarded videos and the loading statistics.
  void InstallHooks() {
    auto& hooks = game::FlowHooks::Of(*engine);
    hooks.isScreenSwitching = [this] { return screens.switching; };
    hooks.addTransitionCompleteListener = [this](engine::Component& listener,
                                                 std::function<void(bool)> handler) {
      screens.onTransitionComplete.AddListener(&listener, std::move(handler));
    };
    hooks.addRewardedVideoAdRewardedListener = [this](engine::Component& listener,
                                                      std::function<void()> handler) {
      onRewardedVideoAdRewarded.AddListener(&listener, std::move(handler));
    };
    hooks.showLoadingTj = [this] { ++loadingStatistics; };
  }

  void BuildLoadingScene(engine::Scene& scene) {
    scene.CreateObject("GameSessionEvents").AddComponent<game::GameSessionEvents>();
    AddSaveData(scene.CreateObject("SaveDataManager"), *accessor);
    engine::GameObject& cameras = scene.CreateObject("Cameras");
    auto& loader = scene.CreateObject("Loader").AddComponent<game::LoadingSceneManager>();
    loader.cameras.Reset(&cameras);
  }

  void BuildGameScene(engine::Scene& scene) {
    scene.CreateObject("GameEvents").AddComponent<game::GameEvents>();
    auto& manager = scene.CreateObject("LevelManager").AddComponent<game::LevelManager>();
    auto& generator = scene.CreateObject("LevelGenerator").AddComponent<game::LevelGenerator>();
    engine::GameObject& water = scene.CreateObject("Water");
    water.GetTransform().SetLocalPosition({0.0f, options.waterHeight, 0.0f});
    generator.waterPlane.Reset(&water.AddComponent<engine::MeshRenderer>());
    engine::GameObject& states = scene.CreateObject("GameStates");
    states.AddComponent<game::MainMenuState>();
    states.AddComponent<game::GameState>();
    states.AddComponent<game::GameRunnerState>();
    states.AddComponent<game::GameWonState>();
    states.AddComponent<game::GameLostState>();
    if (options.withBossFight) scene.CreateObject("BossFight").AddComponent<BossFightStub>();
    engine::GameObject& player = scene.CreateObject("Player");
    player.GetTransform().SetLocalPosition(options.playerStart);
    player.AddComponent<game::Player>();
    manager.playerCharacter.Reset(&player.AddComponent<game::PlayerCharacter>());
    player.AddComponent<RunnerStub>().SetEnabled(false);
    manager.mainMenuFirstTouchController.Reset(
        &scene.CreateObject("TouchArea").AddComponent<game::MainMenuFirstTouchController>());
    scene.CreateObject("Preload").AddComponent<game::PreloadObjectsManager>();
    if (buildGameSceneExtra) buildGameSceneExtra(scene);
  }

  void LoadLoadingScene() { engine->Scenes().LoadScene(2); }

  // Starts the game and steps until the main menu state is enabled.
  void Boot() {
    Start();
    LoadLoadingScene();
    ASSERT_TRUE(StepUntil([] {
      auto* menu = game::MainMenuState::SceneInstance();
      return menu && menu->IsActiveAndEnabled();
    })) << "the main menu never came up";
  }

  // The screen manager finishes its switch to the game screen; the touch area is pressed.
  void StartPlay() {
    screens.Complete(true);
    TouchArea()->Press();
  }

  // --- Stepping ---
  void Step(int frames = 1, float dt = kFrame) { StepFrames(frames, dt); }

  // --- What the tests look at ---
  game::SaveDataManager* Save() const { return game::SaveDataManager::SceneInstance(); }
  game::LevelManager* Manager() const { return game::LevelManager::SceneInstance(); }
  game::PlayerCharacter* Character() const { return Manager()->PlayerCharacter(); }
  game::MainMenuFirstTouchController* TouchArea() const {
    return Manager()->MainMenuFirstTouchController();
  }
  game::GameEvents* Hub() const { return game::GameEvents::SceneInstance(); }
  engine::Transform& PlayerRoot() const { return game::Player::SceneInstance()->GetTransform(); }
  RunnerStub* Runner() const { return Character()->Owner().GetComponent<RunnerStub>(); }

  // The name of the one phase state that is enabled; "" for none, "several" for more.
  std::string EnabledPhase() const {
    std::vector<std::string> on;
    auto check = [&on](engine::Component* state, const char* name) {
      if (state && state->IsActiveAndEnabled()) on.push_back(name);
    };
    check(game::MainMenuState::SceneInstance(), "MainMenuState");
    check(game::GameState::SceneInstance(), "GameState");
    check(game::GameRunnerState::SceneInstance(), "GameRunnerState");
    check(BossFightStub::SceneInstance(), "BossFightState");
    check(game::GameWonState::SceneInstance(), "GameWonState");
    check(game::GameLostState::SceneInstance(), "GameLostState");
    if (on.size() > 1) return "several";
    return on.empty() ? "" : on.front();
  }

  // The events raised since the mark, keeping only those named in `keep`.
  std::vector<std::string> EventsSince(std::size_t mark,
                                       const std::vector<std::string>& keep) const {
    return test_support::EventsSince(events, mark, keep);
  }
  int Count(const std::string& event) const { return test_support::CountOf(events, event); }

  FlowOptions options;
  std::function<void(engine::Scene&)> buildGameSceneExtra;
  engine::PhysicsWorld* physics = nullptr;
  game::AssetAccessor* accessor = nullptr;
  FakeScreens screens;
  engine::EventWrapper<> onRewardedVideoAdRewarded;
  int loadingStatistics = 0;
  std::vector<std::string> events;
};

// The phase events, in the order a whole level raises them.
inline const std::vector<std::string> kPhaseEvents = {"onLevelGenerationComplete",
                                                      "onMainMenuFirstTouchReceived",
                                                      "onGameStateEntered",
                                                      "onRunnerStateEntered",
                                                      "onPlayerExitedRunnerSegment",
                                                      "onBossFightStarted",
                                                      "onRunnerStateExited",
                                                      "onGameLostStateEntered",
                                                      "onGameLostStateEnteredTimeDelayComplete",
                                                      "onGameWonStateEntered",
                                                      "onBossFightStateExited"};

}  // namespace flow_test
