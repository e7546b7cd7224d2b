/*
 * Builds the scenes a meta test runs in, over a game definition pointed at the repository's own
 * assets. The definition has to reach the engine first, since both scenes are created in that
 * engine. The loading scene then fills `save` and `settings`, and the game scene adds the event
 * hub and the ad manager.
 */
#include "tests/game/meta/meta_scene_test.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/assets/asset_error.h"
#include "engine/core/engine.h"
#include "game/core/asset_accessor.h"
#include "game/services/ad_manager.h"

namespace game {

GameDef MetaSceneTest::ShippedContentDef() {
  GameDef def = MakeGameDef();
  def.assetsDir = test_support::RepoRoot() / "assets";
  return def;
}

void MetaSceneTest::CreateLoadingScene() {
  auto& loading = engine->Scenes().CreateScene("2_Loading");
  save = &loading.CreateObject("SaveData").AddComponent<SaveDataManager>();
  save->Bind(*store, engine->GetLog(), nullptr);
  loading.CreateObject("GameSessionEvents").AddComponent<GameSessionEvents>();
  auto& accessor = loading.CreateObject("Resources").AddComponent<AssetAccessor>();
  accessor.gameSettings.SetPath(std::string(kGameSettingsPath));
  engine::AssetErrors errors;
  accessor.gameSettings.Resolve(*assets, errors);
  // Each load error is reported on its own before the null check below can end the function.
  for (const auto& e : errors) ADD_FAILURE() << e.ToString();
  settings = AssetAccessor::Instance()->GameSettings();
  ASSERT_NE(settings, nullptr);
}

engine::Scene& MetaSceneTest::CreateMetaGameScene() {
  engine::Scene& game = CreateGameScene();
  hub = &game.CreateObject("GameEvents").AddComponent<GameEvents>();
  game.CreateObject("AdManager").AddComponent<AdManager>();
  return game;
}

}  // namespace game
