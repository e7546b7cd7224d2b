/*
 * Checks that hitting a target's coins switches off the saved flag of that target alone, through a
 * controller added to the object with the coin component.
 */
#include "game/core/target_save_data_controller.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game/core/save_data_manager.h"

namespace game {
namespace {

// Just what the controller needs of the world's coin pickup.
class FakeCoins : public engine::Component {
 public:
  engine::EventWrapper<> onCoinsHit;
};

TEST(TargetSaveDataControllerTest, HitCoinsHideTheirTargetForLaterLevels) {
  engine::Log storeLog;
  auto store = engine::PreferenceStore::OpenInMemory(storeLog);  // outlives the engine
  engine::Engine e({.logToConsole = false});
  auto& scene = e.Scenes().CreateScene("2_Loading");
  auto& save = scene.CreateObject("SaveData").AddComponent<SaveDataManager>();
  save.Bind(*store, e.GetLog(), nullptr);

  auto& target0 = scene.CreateObject("Target0").AddComponent<FakeCoins>();
  auto& target2 = scene.CreateObject("Target2").AddComponent<FakeCoins>();
  auto& controller = TargetSaveDataController::AddTo(target2, 2);
  // Target 0 is not hit and its flag must stay true, so a controller that ignored its own ID would
  // be noticed.
  TargetSaveDataController::AddTo(target0, 0);
  EXPECT_EQ(controller.TargetID(), 2);
  EXPECT_EQ(&controller.Owner(), &target2.Owner());

  EXPECT_TRUE(save.GetTargetEnabled(2));
  target2.onCoinsHit.Invoke();
  EXPECT_FALSE(save.GetTargetEnabled(2));
  EXPECT_TRUE(save.GetTargetEnabled(0));
  // The fallback of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(store->GetInt("TargetEnabled2", -1), 0);
}

}  // namespace
}  // namespace game
