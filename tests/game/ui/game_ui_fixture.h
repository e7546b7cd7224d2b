#pragma once
// GameUiScene: the game's interface over its own assets, on an engine wired
// by the game's one wiring: a loading scene with the session events and the
// save data, and a game scene with the hub, the localization, the ad manager
// and the game's UI, its in-game screen brought up as a level start does.
// At, Shown and Press reach the widgets of the in-game menu.
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_event_system.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/services/ad_manager.h"
#include "game/ui/localization_manager.h"
#include "tests/support/scene_test.h"

namespace game::testing {

class GameUiScene : public test_support::SceneTest {
 protected:
  static constexpr const char* kMenu = "UI/Screens/Game/Menu";

  explicit GameUiScene(std::string_view label) : SceneTest(label) {}

  // A GameDef over the repository's own assets.
  game::GameDef MakeShippedAssetsDef() {
    game::GameDef def = MakeGameDef();
    def.assetsDir = test_support::RepoRoot() / "assets";
    return def;
  }

  // "2_Loading" with the session events and the save data (no settings
  // record bound); returns that scene.
  engine::Scene& CreateLoadingScene() {
    auto& loading = engine->Scenes().CreateScene("2_Loading");
    loading.CreateObject("GameSessionEvents").AddComponent<GameSessionEvents>();
    save = &loading.CreateObject("SaveData").AddComponent<SaveDataManager>();
    save->Bind(*store, engine->GetLog(), nullptr);
    return loading;
  }

  // The game scene with its hub, localization and ads, and the game's UI,
  // whose in-game screen (with the menu) a finished level generation brings up.
  void CreateGameUi() {
    engine::Scene& game = CreateGameScene();
    hub = &game.CreateObject("GameEvents").AddComponent<GameEvents>();
    game.CreateObject("LocalizationManager").AddComponent<LocalizationManager>();
    game.CreateObject("AdManager").AddComponent<AdManager>();
    ASSERT_NE(templates->Instantiate("templates/ui/game_ui"), nullptr);
    hub->onLevelGenerationComplete.Invoke();
    StepFrames(60);
  }

  engine::GameObject* At(const std::string& path) {
    return engine::FindUiObject(*engine, std::string(kMenu) + "/" + path);
  }
  bool Shown(const std::string& path) {
    engine::GameObject* o = At(path);
    return o && o->ActiveInHierarchy();
  }
  void Press(const std::string& path) {
    engine::GameObject* o = At(path);
    ASSERT_NE(o, nullptr) << path;
    o->GetComponent<engine::Button>()->onClick.Invoke();
  }

  SaveDataManager* save = nullptr;
  GameEvents* hub = nullptr;
};

}  // namespace game::testing
