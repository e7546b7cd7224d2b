/*
 * Draws one character tile of the shop and carries out its taps. The controller hands over itself
 * and the character, and for some tiles an unlock type. From these and the save data, Redraw and
 * DrawLockState work out which elements show. Game events, coin changes and video availability
 * lead back into the same drawing methods, so they may run in any order and any number of times. A
 * tap goes through OnClicked, which selects, cycles a skin, buys or starts a video, and writes the
 * result to the save.
 */
#include "game/meta/character_selection_option.h"

#include <string>

#include "engine/core/engine.h"
#include "game/character/character_levels_data.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/meta/character_selection_screen_controller.h"
#include "game/meta/progression_rules.h"
#include "game/meta/shop_coins.h"
#include "game/meta/shop_purchase.h"
#include "game/meta/shop_text.h"
#include "game/services/ad_manager.h"
#include "game/services/rewarded_video_type.h"
#include "game/services/rv_datum.h"
#include "game/ui/shown.h"

namespace game {

namespace {

const GameSettings* Settings() {
  AssetAccessor* accessor = AssetAccessor::Instance();
  return accessor ? accessor->GameSettings() : nullptr;
}

// The name a tile shows until the player's language gives it: the key's last
// word ("CHARACTER_NAME_CHOMPY" reads "Chompy").
std::string TileName(const CharacterLevelsData& data) {
  const std::string key = data.CharacterName({});
  const std::size_t cut = key.rfind('_');
  // A key without an underscore is used whole; one ending in an underscore gives an empty name.
  std::string name = cut == std::string::npos ? key : key.substr(cut + 1);
  // Starting at 1 keeps the first letter's case, and an empty name skips the loop. Only A to Z are
  // lowered.
  for (std::size_t i = 1; i < name.size(); ++i)
    if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
  return name;
}

}  // namespace

// Lists the authored members only. The character, unlock type and controller are runtime state and
// have to be set after the tile is made.
void CharacterSelectionOption::Fields(engine::FieldVisitor& v) {
  v("statusLabel", statusLabel);
  v("themeSelectionIcon", themeSelectionIcon);
  v("themeIconImage", themeIconImage);
  v("button", button);
  v("nameText", nameText);
  v("lockedUI", lockedUI);
  v("lockedNonIslandCoinAvailableUI", lockedNonIslandCoinAvailableUI);
  v("lockedNonIslandCoinNotAvailableUI", lockedNonIslandCoinNotAvailableUI);
  v("lockedNonIslandRVAvailableUI", lockedNonIslandRVAvailableUI);
  v("lockedNonIslandRVNotAvailableUI", lockedNonIslandRVNotAvailableUI);
  v("lockedIslandUI", lockedIslandUI);
  v("unlockedUI", unlockedUI);
  v("progressionOnlyUI", progressionOnlyUI);
  v("inProgressUI", inProgressUI);
  v("bgImage", bgImage);
  v("notSelectedBgColor", notSelectedBgColor);
  v("selectedBgColor", selectedBgColor);
  v("randomSelectionColor", randomSelectionColor);
  v("costTexts", costTexts);
  v("changeSkinIcon", changeSkinIcon);
  v("selectedLabelKey", selectedLabelKey);
  v("unlockedLabelKey", unlockedLabelKey);
  v("unlockedIconColor", unlockedIconColor);
  v("lockedIconColor", lockedIconColor);
}

// The tile takes taps from its creation on: a tile of the hidden tab has
// not started yet when the player opens that tab and taps it.
void CharacterSelectionOption::SetController(CharacterSelectionScreenController* controller) {
  controller_.Reset(controller);
  // The HasListener check lets this be called again without a second listener, which would make
  // one tap act twice, for example moving on by two skins.
  if (engine::Button* b = button.Get();
      b && !b->onClick.HasListener(this, &CharacterSelectionOption::OnClicked))
    b->onClick.AddListener(this, &CharacterSelectionOption::OnClicked);
}

// Returns 0 when settings or character are missing. OnClicked leaves before buying in both cases,
// so that 0 is never used as a purchase price.
int CharacterSelectionOption::Price() const {
  const GameSettings* settings = Settings();
  if (!settings || !characterLevelsData_) return 0;
  return GetCharacterCost(*settings, characterLevelsData_->CharacterID());
}

void CharacterSelectionOption::SetCharacterLevelsData(const CharacterLevelsData* data) {
  // Stored first because Redraw reads the member, not the argument. With null data the name is
  // cleared, but Redraw returns early and leaves the other elements as they were.
  characterLevelsData_ = data;
  const GameSettings* settings = Settings();
  if (settings && data) {
    // The cost texts are filled only here; a later Redraw does not refresh them.
    const int price = IsCharacterRare(*settings, *data)
                          ? settings->UnlockRandomRareCharacterCost()
                          : settings->UnlockRandomCommonCharacterCost();
    DrawTilePrice(costTexts, price);
  }
  if (data && !data->IsDummy())
    ShowKeyedText(nameText.Get(), data->CharacterNameLocalizationKey(), TileName(*data));
  else
    ShowKeyedText(nameText.Get(), "", "");
  Redraw();
}

// Needs the character to be set already, or DrawLockState returns without drawing. Set RV before
// OnStart runs, since only there does the tile subscribe to video availability.
void CharacterSelectionOption::SetUnlockType(UnlockTypeEnum type) {
  unlockType_ = type;
  DrawLockState();
}

void CharacterSelectionOption::OnStart() {
  hubListening_.Start(
      *this, &GameEvents::onCharacterChanged, [this] { Redraw(); }, [this] { ApplyCoinState(); });
  if (unlockType_ == UnlockTypeEnum::RV)
    if (AdManager* ads = AdManager::SceneInstance())
      ads->onRewardedVideoAdAvailabilityChanged.AddListener(
          this, &CharacterSelectionOption::HandleVideoAvailabilityChanged);
  // Draws again because changes between the tile's creation and this point were not being listened
  // to.
  Redraw();
  // DrawLockState reaches the coin elements in only some of its branches; this call also hides
  // them on tiles that are unlocked or next in progression.
  ApplyCoinState();
}

void CharacterSelectionOption::OnDestroy() {
  // The callbacks given to hubListening_ capture this tile, so listening must end with it.
  hubListening_.Stop();
  if (AdManager* ads = AdManager::SceneInstance()) {
    ads->onRewardedVideoAdAvailabilityChanged.RemoveListener(
        this, &CharacterSelectionOption::HandleVideoAvailabilityChanged);
  }
  videoWait_.Cancel();
}

void CharacterSelectionOption::HandleVideoAvailabilityChanged(bool available) {
  ApplyVideoAvailability(available);
}

bool CharacterSelectionOption::IsNextProgressionCharacter() const {
  const GameSettings* settings = Settings();
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!settings || !save || !characterLevelsData_) return false;
  const int next = GetNextProgressionCharacterID(*settings, *save);
  // An ID of 0 means there is no next progression character, so it must not match a tile whose own
  // ID is 0.
  return next != 0 && next == characterLevelsData_->CharacterID();
}

void CharacterSelectionOption::Redraw() {
  const CharacterLevelsData* data = characterLevelsData_;
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!data || !save) return;
  DrawLockState();
  // DrawLockState returns early without settings, so the placeholder's lock is hidden here as
  // well.
  if (data->IsDummy()) SetShown(lockedUI, false);
  // A placeholder is an empty slot.
  if (engine::Image* icon = themeIconImage.Get()) icon->Owner().SetActive(!data->IsDummy());
  const bool unlocked = save->GetCharacterUnlocked(data->CharacterID());
  // A placeholder never counts as current, even if its ID equals the saved one.
  const bool current = !data->IsDummy() && save->CurrentCharacterID() == data->CharacterID();
  SetShown(themeSelectionIcon, current);
  const std::string& status = current ? selectedLabelKey : unlockedLabelKey;
  // The key is also passed as the text to fall back on.
  ShowKeyedText(statusLabel.Get(), data->IsDummy() ? std::string() : status,
                data->IsDummy() ? std::string() : status);
  if (engine::Image* bg = bgImage.Get()) bg->color = current ? selectedBgColor : notSelectedBgColor;
  // With a single unlocked skin a tap would only return to index 0, so the icon needs at least
  // two.
  SetShown(changeSkinIcon, !data->IsDummy() && unlocked &&
                               save->GetNumberOfCharacterSkinsUnlocked(data->CharacterID()) > 1);
}

// The first matching state wins: unlocked or placeholder, next in progression, progression only,
// island, video, coins. Changing this order changes what a tile shows when several apply.
void CharacterSelectionOption::DrawLockState() {
  const CharacterLevelsData* data = characterLevelsData_;
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  const GameSettings* settings = Settings();
  if (!data || !save || !settings) return;
  engine::Image* icon = themeIconImage.Get();
  if (save->GetCharacterUnlocked(data->CharacterID()) || data->IsDummy()) {
    if (icon) icon->color = unlockedIconColor;
    SetShown(unlockedUI, !data->IsDummy());
    SetShown(lockedUI, false);
    SetShown(inProgressUI, false);
    SetShown(progressionOnlyUI, false);
    return;
  }
  if (icon) icon->color = lockedIconColor;
  SetShown(unlockedUI, false);
  // Tested before the unlock type, so a ProgressionOnly character that is next in line shows as in
  // progress.
  if (IsNextProgressionCharacter()) {
    SetShown(inProgressUI, true);
    SetShown(lockedUI, false);
    SetShown(progressionOnlyUI, false);
    return;
  }
  if (unlockType_ == UnlockTypeEnum::ProgressionOnly) {
    for (auto* ref : {&lockedUI, &inProgressUI, &lockedNonIslandCoinAvailableUI,
                      &lockedNonIslandCoinNotAvailableUI, &lockedNonIslandRVAvailableUI,
                      &lockedNonIslandRVNotAvailableUI})
      SetShown(*ref, false);
    SetShown(progressionOnlyUI, true);
    return;
  }
  SetShown(progressionOnlyUI, false);
  SetShown(lockedUI, true);
  // The controller gives island tiles no type of their own; they keep the default Coins, so the
  // island test has to come before the type tests.
  if (IsCharacterAnIslandUnlock(*settings, *data)) {
    SetShown(lockedNonIslandRVAvailableUI, false);
    SetShown(lockedNonIslandRVNotAvailableUI, false);
    SetShown(lockedNonIslandCoinAvailableUI, false);
    SetShown(lockedNonIslandCoinNotAvailableUI, false);
    SetShown(lockedIslandUI, true);
  } else if (unlockType_ == UnlockTypeEnum::RV) {
    const AdManager* ads = AdManager::SceneInstance();
    // Without an ad manager the tile shows the video as not available.
    ApplyVideoAvailability(ads && ads->IsRewardVideoAvailable());
    SetShown(lockedNonIslandCoinAvailableUI, false);
    SetShown(lockedNonIslandCoinNotAvailableUI, false);
    SetShown(lockedIslandUI, false);
  } else {
    SetShown(lockedNonIslandRVAvailableUI, false);
    SetShown(lockedNonIslandRVNotAvailableUI, false);
    ApplyCoinState();
    SetShown(lockedIslandUI, false);
  }
  SetShown(inProgressUI, false);
}

// Only a locked coin tile shows its coin elements: an island, video or
// progression tile keeps them hidden whatever the coins do.
void CharacterSelectionOption::ApplyCoinState() {
  const CharacterLevelsData* data = characterLevelsData_;
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  const GameSettings* settings = Settings();
  if (!data || !save || !settings || data->IsDummy()) return;
  // Repeats the conditions of DrawLockState because the coin callback calls this method directly,
  // whatever state the tile is in.
  const bool coinTile =
      unlockType_ == UnlockTypeEnum::Coins && !save->GetCharacterUnlocked(data->CharacterID()) &&
      !IsCharacterAnIslandUnlock(*settings, *data) && !IsNextProgressionCharacter();
  ShowTileCoinState(lockedNonIslandCoinAvailableUI, lockedNonIslandCoinNotAvailableUI, coinTile,
                    Price());
}

void CharacterSelectionOption::ApplyVideoAvailability(bool available) {
  // At most one of the two elements shows: a locked RV tile with a video ready gives true and
  // false, while an unlocked or non-RV tile gives false twice.
  const bool rv = unlockType_ == UnlockTypeEnum::RV;
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  const bool locked = save && characterLevelsData_ &&
                      !save->GetCharacterUnlocked(characterLevelsData_->CharacterID());
  SetShown(lockedNonIslandRVAvailableUI, rv && locked && available);
  SetShown(lockedNonIslandRVNotAvailableUI, rv && locked && !available);
}

// No earlier colour is stored, so switching off redraws the tile to find the right one. A Redraw
// during the highlight also removes it.
void CharacterSelectionOption::SetRandomHighlight(bool highlighted) {
  if (!highlighted) {
    Redraw();
    return;
  }
  if (engine::Image* bg = bgImage.Get()) bg->color = randomSelectionColor;
}

void CharacterSelectionOption::OnClicked() {
  const CharacterLevelsData* data = characterLevelsData_;
  const GameSettings* settings = Settings();
  SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!data || !settings || !save) return;
  if (FindCharacterData(*settings, data->CharacterID()) == nullptr || data->IsDummy()) return;
  if (CharacterSelectionScreenController* shop = controller_.Get();
      shop && shop->IsRandomUnlockRunning())
    return;
  // One video at a time per tile; further taps wait for its outcome.
  if (videoWait_.Pending()) return;
  const int id = data->CharacterID();
  const bool unlocked = save->GetCharacterUnlocked(id);
  if (!unlocked && IsCharacterAnIslandUnlock(*settings, *data)) return;
  if (unlocked) {
    if (save->CurrentCharacterID() != id) {
      save->SetCurrentCharacterID(id);
      return;
    }
    const int skins = save->GetNumberOfCharacterSkinsUnlocked(id);
    // Treats the unlocked skins as indices 0 to skins - 1. With 3 skins, index 1 goes to 2, and
    // index 2 gives 3, which is above 2 and wraps to 0.
    int next = save->GetCurrentCharacterSkinIndex(id) + 1;
    if (next > skins - 1) next = 0;
    save->SetCurrentCharacterSkinIndex(id, next);
    return;
  }
  // The next progression character can't be bought or unlocked by video, whatever its unlock type.
  if (unlockType_ == UnlockTypeEnum::ProgressionOnly || IsNextProgressionCharacter()) return;
  if (unlockType_ != UnlockTypeEnum::RV) {
    if (BuyCharacter(*save, id, Price()) == SpendResult::Spent) Redraw();
    return;
  }
  videoWait_.Show(*this, RewardedVideoType::CharacterShopRVUnlock,
                  rv_placements::kCharacterShopRVUnlock, button.Get(), [this] {
                    // Looked up anew, since the reward arrives later than the tap. The character
                    // becomes current only if its unlock was recorded.
                    SaveDataManager* save = SaveDataManager::SceneInstance();
                    if (!save || !characterLevelsData_) return;
                    const int id = characterLevelsData_->CharacterID();
                    if (save->SetCharacterUnlocked(id, true)) save->SetCurrentCharacterID(id);
                    Redraw();
                  });
}

}  // namespace game
