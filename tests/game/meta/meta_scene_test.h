#pragma once
// MetaSceneTest: the meta game's scene tests over the game's own content.
// The loading scene holds what lives for the whole run (the save, bound to
// the test's store, the session hub and the asset accessor with the shipped
// settings); panels add the game scene with its event hub and ad manager.
//
//   class MyTest : public MetaSceneTest {
//    protected:
//     MyTest() : MetaSceneTest("my") {}
//   };
//   TEST_F(MyTest, Works) {
//     ConnectEngine(ShippedContentDef());
//     CreateLoadingScene();
//     CreateMetaGameScene();
//     ...
//   }
#include <string_view>

#include "engine/core/scene.h"
#include "game/boot/connect_game.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "tests/support/scene_test.h"

namespace game {

class MetaSceneTest : public test_support::SceneTest {
 protected:
  explicit MetaSceneTest(std::string_view label) : SceneTest(label) {}
  ~MetaSceneTest() override { ShutdownEngine(); }

  // The scene test's defaults over the repository's assets.
  GameDef ShippedContentDef();
  // The loading scene; sets `save` and `settings` (a failure if the shipped
  // settings do not load).
  void CreateLoadingScene();
  // The game scene with its hub (`hub`) and the ad manager.
  engine::Scene& CreateMetaGameScene();

  SaveDataManager* save = nullptr;
  const GameSettings* settings = nullptr;
  GameEvents* hub = nullptr;
};

}  // namespace game
