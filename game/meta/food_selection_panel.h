#pragma once
// FoodSelectionPanel: the food shop, a main-menu panel with one tile
// (FoodSelectionOption) per food of the settings, rebuilt from the save data
// every time it is shown, and a button that pays coins for a video.
// FoodShopPanel marks the shop's object.
//
// The main menu shows and hides the panel by activating its object, any
// number of times.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/services/rewarded_video_wait.h"

namespace game {

class FoodSelectionOption;

class FoodSelectionPanel : public engine::Component {
 public:
  // --- Authored ---
  engine::TemplateRef foodOptionPrefab;
  engine::Ref<engine::GameObject> foodOptionsParent;
  engine::Ref<engine::Text> coinsPerRVText;
  engine::Ref<engine::Button> rewardVideoButton;
  engine::Ref<engine::Button> closePanelButton;
  int gridColumns = 3;
  glm::vec2 gridSpacing{160.0f, 200.0f};
  glm::vec2 gridOrigin{-160.0f, 200.0f};

  const std::vector<engine::Ref<FoodSelectionOption>>& CurentFoodSelectionOptions() const {
    return curentFoodSelectionOptions_;
  }
  void ShowGainExtraCoinsRewardVideo();
  bool IsWaitingForVideo() const { return videoWait_.Pending(); }

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void BuildTiles();

  std::vector<engine::Ref<FoodSelectionOption>> curentFoodSelectionOptions_;
  RewardedVideoWait videoWait_;
};

// Marks the food shop's object.
class FoodShopPanel : public engine::Component {};

}  // namespace game
