/*
 * Draws one food's shop tile from the save data and turns a tap into a selection or a purchase.
 * SetFoodData and OnStart may come in either order, because the tile is drawn once both have
 * happened. Redraw works out the state afresh from the save data and the progression schedule,
 * then finishes with ApplyCoinState, which can also run alone. While the tile listens,
 * onFoodChanged leads back to Redraw, so a choice made on one tile also updates the others.
 */
#include "game/meta/food_selection_option.h"

#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/meta/progression_rules.h"
#include "game/meta/progression_unlock.h"
#include "game/meta/shop_coins.h"
#include "game/meta/shop_purchase.h"
#include "game/meta/shop_text.h"
#include "game/ui/shown.h"
#include "game/world/food_data.h"

namespace game {

namespace {

// Null when there is no accessor yet, so callers test the result before using a price or the
// schedule.
const GameSettings* Settings() {
  AssetAccessor* accessor = AssetAccessor::Instance();
  return accessor ? accessor->GameSettings() : nullptr;
}

}  // namespace

void FoodSelectionOption::Fields(engine::FieldVisitor& v) {
  v("statusLabel", statusLabel);
  v("themeSelectionIcon", themeSelectionIcon);
  v("foodIconImage", foodIconImage);
  v("button", button);
  v("nameText", nameText);
  v("lockedUI", lockedUI);
  v("lockedCoinAvailableUI", lockedCoinAvailableUI);
  v("lockedCoinNotAvailableUI", lockedCoinNotAvailableUI);
  v("unlockedUI", unlockedUI);
  v("inProgressUI", inProgressUI);
  v("bgImage", bgImage);
  v("notSelectedBgColor", notSelectedBgColor);
  v("selectedBgColor", selectedBgColor);
  v("costTexts", costTexts);
  v("selectedLabelKey", selectedLabelKey);
  v("unlockedLabelKey", unlockedLabelKey);
  v("unlockedIconColor", unlockedIconColor);
  v("lockedIconColor", lockedIconColor);
}

void FoodSelectionOption::SetFoodData(const FoodData* food) {
  foodData_ = food;
  // Taps count from the tile's creation on.
  if (engine::Button* b = button.Get();
      b && !b->onClick.HasListener(this, &FoodSelectionOption::OnClicked))
    b->onClick.AddListener(this, &FoodSelectionOption::OnClicked);
  // The name in the player's language ("FOOD_NAME_<ID>"), the record's own name until then.
  if (food)
    ShowKeyedText(nameText.Get(), FoodNameKey(*food), food->FoodName());
  else if (engine::Text* name = nameText.Get())
    name->text.clear();
  // Before OnStart the drawing is left to OnStart, which ends in Redraw. A tile that has already
  // started and gets another food must redraw here.
  if (Started()) Redraw();
}

void FoodSelectionOption::OnStart() {
  hubListening_.Start(
      *this, &GameEvents::onFoodChanged, [this] { Redraw(); }, [this] { ApplyCoinState(); });
  // The price is the same for every food, so it is written once here and Redraw leaves costTexts
  // alone.
  if (const GameSettings* settings = Settings())
    DrawTilePrice(costTexts, settings->UnlockFoodCost());
  Redraw();
}

void FoodSelectionOption::OnDestroy() {
  // The callbacks given to Start capture this, so listening has to end before the tile is gone.
  hubListening_.Stop();
}

bool FoodSelectionOption::IsNextProgressionFood() const {
  const GameSettings* settings = Settings();
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!settings || !save || !foodData_) return false;
  const ProgressionUnlock* next = GetNextProgressionUnlock(*settings, *save);
  // Characters and foods are numbered separately, so the kind is tested before the ID: a next
  // unlock of character 3 must not mark food 3 as in progress.
  return next && !next->IsCharacter() && next->Id() == foodData_->foodID;
}

void FoodSelectionOption::Redraw() {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!foodData_ || !save) return;
  engine::Image* icon = foodIconImage.Get();
  const bool unlocked = save->GetFoodUnlocked(foodData_->foodID);
  if (icon) icon->color = unlocked ? unlockedIconColor : lockedIconColor;
  SetShown(unlockedUI, unlocked);
  // With the next line this keeps the three groups exclusive: an unlocked food shows unlockedUI,
  // the next scheduled one inProgressUI, any other lockedUI. An unlocked food also skips the walk
  // through the schedule.
  const bool coming = !unlocked && IsNextProgressionFood();
  SetShown(lockedUI, !unlocked && !coming);
  SetShown(inProgressUI, coming);
  const bool current = save->CurrentFoodID() == foodData_->foodID;
  SetShown(themeSelectionIcon, current);
  const std::string& status = current ? selectedLabelKey : unlockedLabelKey;
  // The key is passed a second time as the text to fall back on.
  ShowKeyedText(statusLabel.Get(), status, status);
  if (engine::Image* bg = bgImage.Get()) bg->color = current ? selectedBgColor : notSelectedBgColor;
  ApplyCoinState();
}

void FoodSelectionOption::ApplyCoinState() {
  const GameSettings* settings = Settings();
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!settings || !save) return;
  ShowTileCoinState(lockedCoinAvailableUI, lockedCoinNotAvailableUI, true,
                    settings->UnlockFoodCost());
}

void FoodSelectionOption::OnClicked() {
  const GameSettings* settings = Settings();
  SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!foodData_ || !settings || !save) return;
  const int id = foodData_->foodID;
  if (save->GetFoodUnlocked(id)) {
    // No Redraw is needed here: the save data announces the change through onFoodChanged, which
    // redraws this tile and the one that was selected before.
    save->SetCurrentFoodID(id);
    return;
  }
  // This test stands before BuyFood so that a tap on the food the schedule gives next spends no
  // coins.
  if (IsNextProgressionFood()) return;
  // Other results leave the food locked, so the tile stays as drawn.
  if (BuyFood(*save, id, settings->UnlockFoodCost()) == SpendResult::Spent) Redraw();
}

}  // namespace game
