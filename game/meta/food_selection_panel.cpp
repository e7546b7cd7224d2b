/*
 * Fills the food shop with a grid of tiles and runs the button that pays coins for a rewarded
 * video. OnCreate does the wiring that must happen once, while OnEnable rebuilds the tiles at each
 * showing. BuildTiles creates, places and fills each tile, and from then on the tile draws itself
 * and handles its own taps. A video request goes through videoWait_, whose callback pays the
 * coins.
 */
#include "game/meta/food_selection_panel.h"

#include <string>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/meta/food_selection_option.h"
#include "game/meta/shop_coins.h"
#include "game/services/ad_manager.h"
#include "game/services/rewarded_video_type.h"
#include "game/services/rv_datum.h"
#include "game/world/food_data.h"

namespace game {

namespace {

engine::InstantiateOptions ChildOf(engine::GameObject* parent) {
  engine::InstantiateOptions options;
  options.parent = parent;
  return options;
}

const GameSettings* Settings() {
  AssetAccessor* accessor = AssetAccessor::Instance();
  return accessor ? accessor->GameSettings() : nullptr;
}

}  // namespace

void FoodSelectionPanel::Fields(engine::FieldVisitor& v) {
  v("foodOptionPrefab", foodOptionPrefab);
  v("foodOptionsParent", foodOptionsParent);
  v("coinsPerRVText", coinsPerRVText);
  v("rewardVideoButton", rewardVideoButton);
  v("closePanelButton", closePanelButton);
  v("gridColumns", gridColumns);
  v("gridSpacing", gridSpacing);
  v("gridOrigin", gridOrigin);
}

void FoodSelectionPanel::OnCreate() {
  if (const GameSettings* settings = Settings())
    if (engine::Text* t = coinsPerRVText.Get())
      t->text = "+" + std::to_string(settings->CoinsPerRewardVideo());
  // Wired here and not in OnEnable, which runs at every showing and would add the listener again.
  if (engine::Button* b = rewardVideoButton.Get())
    b->onClick.AddListener(this, &FoodSelectionPanel::ShowGainExtraCoinsRewardVideo);
}

void FoodSelectionPanel::OnEnable() {
  BuildTiles();
}

void FoodSelectionPanel::OnDestroy() {
  // The callback held by a pending video captures this, so the wait must not outlive the panel.
  videoWait_.End();
}

void FoodSelectionPanel::BuildTiles() {
  // Cleared before the checks below, so an early return leaves an empty list and not references to
  // tiles of the last showing.
  curentFoodSelectionOptions_.clear();
  engine::GameObject* parent = foodOptionsParent.Get();
  const GameSettings* settings = Settings();
  auto* templates = GetEngine().GetModule<engine::Templates>();
  if (!parent || !settings || !templates) return;
  // Removes every child of the parent, not just tiles, so nothing meant to stay may be placed
  // under foodOptionsParent.
  for (engine::GameObject* child : parent->Children()) GetEngine().Destroy(*child);
  // A column count of zero or less becomes 1, since the placement below divides by it.
  const int columns = gridColumns > 0 ? gridColumns : 1;
  // Counts placed tiles, not list positions, so a food that did not load leaves no gap in the
  // grid.
  int index = 0;
  for (const ContentRef<FoodData>& ref : settings->foodData) {
    if (!ref) continue;
    engine::GameObject* object = templates->Instantiate(foodOptionPrefab, ChildOf(parent));
    auto* tile = object ? object->GetComponent<FoodSelectionOption>() : nullptr;
    // All tiles come from the same template, so the first failure ends the build with one log
    // entry instead of one per food.
    if (!tile) {
      GetEngine().GetLog().Errorf("shop: the food tile template {} has no FoodSelectionOption",
                                  foodOptionPrefab.Path());
      if (object) GetEngine().Destroy(*object);
      return;
    }
    // Tiles run left to right, then down. With the default grid, index 4 is column 1 of row 1: x =
    // -160 + 160 = 0 and y = 200 - 200 = 0.
    if (auto* rect = object->GetComponent<engine::RectTransform>())
      rect->SetAnchoredPosition(gridOrigin + glm::vec2(gridSpacing.x * float(index % columns),
                                                       -gridSpacing.y * float(index / columns)));
    ++index;
    tile->SetFoodData(ref.Get());
    curentFoodSelectionOptions_.emplace_back(tile);
  }
}

void FoodSelectionPanel::ShowGainExtraCoinsRewardVideo() {
  videoWait_.Show(*this, RewardedVideoType::FoodSelectExtraCoins, rv_placements::kShopExtraCoins,
                  rewardVideoButton.Get(), [this] {
                    // The settings are looked up again because this runs later than the tap. The
                    // amount has the same source as the "+" label set in OnCreate.
                    if (const GameSettings* settings = Settings())
                      PayShopVideoCoins(*this, rewardVideoButton.Get(),
                                        settings->CoinsPerRewardVideo());
                  });
}

}  // namespace game
