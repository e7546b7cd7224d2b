/*
 * Builds the shop's character tiles, switches between its two tabs and runs the two paid extras,
 * the random unlock and the coin video. Tiles are built on first enabling and rebuilt on each
 * unlock event, and the tile lists then feed the random unlock. That unlock takes the coins, adds
 * a roulette component and waits for its selection event to deliver the character.
 * rouletteRunning_ and videoWait_ keep the roulette and the coin video from overlapping: neither
 * starts while the other is under way.
 */
#include "game/meta/character_selection_screen_controller.h"

#include <string>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"
#include "game/character/character_levels_data.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/meta/character_selection_option.h"
#include "game/meta/progression_rules.h"
#include "game/meta/random_character_selection_ui.h"
#include "game/meta/shop_coins.h"
#include "game/meta/shop_purchase.h"
#include "game/services/ad_manager.h"
#include "game/services/rewarded_video_type.h"
#include "game/services/rv_datum.h"
#include "game/ui/shown.h"

namespace game {

namespace {

engine::InstantiateOptions ChildOf(engine::GameObject* parent) {
  engine::InstantiateOptions options;
  options.parent = parent;
  return options;
}

// Each tab shows at least this many tiles; placeholders fill the rest.
constexpr int kTilesPerTab = 6;

const GameSettings* Settings() {
  AssetAccessor* accessor = AssetAccessor::Instance();
  return accessor ? accessor->GameSettings() : nullptr;
}

void SetInteractable(const engine::Ref<engine::Button>& ref, bool interactable) {
  if (engine::Button* b = ref.Get()) b->interactable = interactable;
}

}  // namespace

// The authored setup only. Tile lists, the open tab and the roulette state are runtime data and
// are left out.
void CharacterSelectionScreenController::Fields(engine::FieldVisitor& v) {
  v("commonOptionPrefab", commonOptionPrefab);
  v("rareOptionPrefab", rareOptionPrefab);
  v("themesParent", themesParent);
  v("rareCharacterOptionsParent", rareCharacterOptionsParent);
  v("dummyCharacterData", dummyCharacterData);
  v("coinsPerRVText", coinsPerRVText);
  v("commonButtons", commonButtons);
  v("rareButtons", rareButtons);
  v("commonPanelButtonBgImage", commonPanelButtonBgImage);
  v("rarePanelButtonBgImage", rarePanelButtonBgImage);
  v("panelButtonSelectedColor", panelButtonSelectedColor);
  v("panelButtonNotSelectedColor", panelButtonNotSelectedColor);
  v("commonPanel", commonPanel);
  v("rarePanel", rarePanel);
  v("closePanelButton", closePanelButton);
  v("rewardVideoButton", rewardVideoButton);
  v("commonRandomUnlockButton", commonRandomUnlockButton);
  v("rareRandomUnlockButton", rareRandomUnlockButton);
  v("commonRandomUnlockButtonText", commonRandomUnlockButtonText);
  v("rareRandomUnlockButtonText", rareRandomUnlockButtonText);
  v("gridColumns", gridColumns);
  v("gridSpacing", gridSpacing);
  v("gridOrigin", gridOrigin);
}

// Listeners are added here and not in OnEnable, because the panel can be enabled many times and
// each time would add another set. Every hub listener added here has its counterpart in
// RemoveHubListeners; keep the two in step.
void CharacterSelectionScreenController::OnCreate() {
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onCharacterUnlocked.AddListener(
        this, &CharacterSelectionScreenController::HandleCharacterUnlocked);
    hub->onCommonCharacterRandomUnlockStarted.AddListener(
        this, &CharacterSelectionScreenController::HandleCommonRandomUnlockStarted);
    hub->onRareCharacterRandomUnlockStarted.AddListener(
        this, &CharacterSelectionScreenController::HandleRareRandomUnlockStarted);
    hub->onCharacterSelectionPanelOpened.AddListener(
        this, &CharacterSelectionScreenController::HandlePanelOpened);
  }
  for (const auto& ref : commonButtons)
    if (engine::Button* b = ref.Get())
      b->onClick.AddListener(this, &CharacterSelectionScreenController::OpenCommonTab);
  for (const auto& ref : rareButtons)
    if (engine::Button* b = ref.Get())
      b->onClick.AddListener(this, &CharacterSelectionScreenController::OpenRareTab);
  if (engine::Button* b = rewardVideoButton.Get())
    b->onClick.AddListener(this,
                           &CharacterSelectionScreenController::ShowGainExtraCoinsRewardVideo);
  if (engine::Button* b = commonRandomUnlockButton.Get())
    b->onClick.AddListener(this, &CharacterSelectionScreenController::UnlockRandomCommonCharacter);
  if (engine::Button* b = rareRandomUnlockButton.Get())
    b->onClick.AddListener(this, &CharacterSelectionScreenController::UnlockRandomRareCharacter);
  // These texts are written once, while UnlockRandomCharacter reads the cost from the settings at
  // each press.
  if (const GameSettings* settings = Settings()) {
    if (engine::Text* t = coinsPerRVText.Get())
      t->text = "+" + std::to_string(settings->CoinsPerRewardVideo());
    if (engine::Text* t = commonRandomUnlockButtonText.Get())
      t->text = std::to_string(settings->UnlockRandomCommonCharacterCost());
    if (engine::Text* t = rareRandomUnlockButtonText.Get())
      t->text = std::to_string(settings->UnlockRandomRareCharacterCost());
  }
}

void CharacterSelectionScreenController::OnEnable() {
  // built_ stays false if the settings were missing, so the next enabling tries again. An unlock
  // event may already have built the tiles, and then nothing is done here.
  if (!built_) BuildTiles();
  OpenTabOfCurrentCharacter();
}

void CharacterSelectionScreenController::OnDestroy() {
  RemoveHubListeners();
  videoWait_.End();
}

void CharacterSelectionScreenController::RemoveHubListeners() {
  GameEvents* hub = GameEvents::SceneInstance();
  // The hub may be gone before this component is, and then there is nothing to detach from.
  if (!hub) return;
  hub->onCharacterUnlocked.RemoveListener(
      this, &CharacterSelectionScreenController::HandleCharacterUnlocked);
  hub->onCommonCharacterRandomUnlockStarted.RemoveListener(
      this, &CharacterSelectionScreenController::HandleCommonRandomUnlockStarted);
  hub->onRareCharacterRandomUnlockStarted.RemoveListener(
      this, &CharacterSelectionScreenController::HandleRareRandomUnlockStarted);
  hub->onCharacterSelectionPanelOpened.RemoveListener(
      this, &CharacterSelectionScreenController::HandlePanelOpened);
}

// ------------------------------------------------------------------ tiles

CharacterSelectionOption* CharacterSelectionScreenController::FindOption(int characterID) const {
  // Searches the common tab first, so it wins if an ID is in both. Placeholders are in neither
  // list and can't be found here.
  for (const auto* list :
       {&currentCommonCharacterSelectionOptions_, &currentRareCharacterSelectionOptions_})
    for (const auto& ref : *list)
      if (CharacterSelectionOption* tile = ref.Get();
          tile && tile->GetCharacterLevelsData() &&
          tile->GetCharacterLevelsData()->CharacterID() == characterID)
        return tile;
  return nullptr;
}

// Returns nullptr if the template module, the instance or the tile component is missing; callers
// must expect that.
CharacterSelectionOption* CharacterSelectionScreenController::MakeTile(
    engine::GameObject& parent, const engine::TemplateRef& prefab, const CharacterLevelsData* data,
    int index) {
  auto* templates = GetEngine().GetModule<engine::Templates>();
  engine::GameObject* object =
      templates ? templates->Instantiate(prefab, ChildOf(&parent)) : nullptr;
  if (!object) return nullptr;
  auto* tile = object->GetComponent<CharacterSelectionOption>();
  if (!tile) {
    GetEngine().GetLog().Errorf("shop: the tile template {} has no CharacterSelectionOption",
                                prefab.Path());
    // Without its component the object would stay in the grid as a dead tile, so it is removed.
    GetEngine().Destroy(*object);
    return nullptr;
  }
  if (auto* rect = object->GetComponent<engine::RectTransform>()) {
    // A column count of 0 or less becomes 1, which avoids dividing by zero below.
    const int columns = gridColumns > 0 ? gridColumns : 1;
    // Fills row by row, downwards. With the default grid, index 4 is column 1 of row 1: x = -160 +
    // 160 = 0 and y = 100 - 200 = -100.
    rect->SetAnchoredPosition(gridOrigin + glm::vec2(gridSpacing.x * float(index % columns),
                                                     -gridSpacing.y * float(index / columns)));
  }
  tile->SetController(this);
  // The character is set before the tile is returned, so a caller's SetUnlockType has something to
  // draw.
  tile->SetCharacterLevelsData(data);
  return tile;
}

// Characters must not contain null, as each entry is dereferenced. firstIslandIndex is where
// island characters begin in the list, or -1 for a tab without them.
void CharacterSelectionScreenController::BuildTab(
    engine::GameObject* parent, const engine::TemplateRef& prefab,
    const std::vector<const CharacterLevelsData*>& characters,
    std::vector<engine::Ref<CharacterSelectionOption>>& list, int firstIslandIndex) {
  // Cleared before the parent check, so a missing parent leaves an empty list and not references
  // to old tiles.
  list.clear();
  if (!parent) return;
  // Removes every child, because placeholders are recorded in no list. The parent should therefore
  // hold nothing but tiles.
  for (engine::GameObject* child : parent->Children()) GetEngine().Destroy(*child);
  int index = 0;
  for (const CharacterLevelsData* data : characters) {
    // The index advances even when a tile can't be made, so the tiles after it keep their grid
    // places.
    CharacterSelectionOption* tile = MakeTile(*parent, prefab, data, index++);
    if (!tile) continue;
    // The index has already moved on, hence the - 1. With four rare characters the first island
    // tile has index 4: index is now 5, and 5 - 1 >= 4 holds.
    const bool island = firstIslandIndex >= 0 && index - 1 >= firstIslandIndex;
    // Island tiles are left out because DrawLockState tests ProgressionOnly before the island case
    // and would hide their island look.
    if (!island && data->OnlyProgressionUnlockPossible())
      tile->SetUnlockType(CharacterSelectionOption::UnlockTypeEnum::ProgressionOnly);
    list.emplace_back(tile);
  }
  const CharacterLevelsData* dummy = dummyCharacterData.Get();
  // Continues from the next free place: four characters get placeholders at 4 and 5, six or more
  // get none. They stay out of the list, so the random unlock can't draw one.
  for (; index < kTilesPerTab && dummy; ++index) MakeTile(*parent, prefab, dummy, index);
}

void CharacterSelectionScreenController::BuildTiles() {
  const GameSettings* settings = Settings();
  if (!settings) return;
  // Set only once settings exist; setting it earlier would stop OnEnable from trying again.
  built_ = true;
  std::vector<const CharacterLevelsData*> common;
  // Unset references are dropped here, which keeps null out of BuildTab.
  for (const auto& ref : settings->CommonCharacters())
    if (ref) common.push_back(ref.Get());
  BuildTab(themesParent.Get(), commonOptionPrefab, common, currentCommonCharacterSelectionOptions_,
           -1);
  // The last purchasable common character is unlocked by a video, not coins.
  for (auto it = currentCommonCharacterSelectionOptions_.rbegin();
       it != currentCommonCharacterSelectionOptions_.rend(); ++it) {
    CharacterSelectionOption* tile = it->Get();
    // Chosen by place in the list, not by lock state: if the last character is progression only,
    // the one before it becomes the video tile. Once that character is unlocked, no other takes
    // over its role.
    if (tile && !tile->GetCharacterLevelsData()->OnlyProgressionUnlockPossible()) {
      tile->SetUnlockType(CharacterSelectionOption::UnlockTypeEnum::RV);
      break;
    }
  }
  std::vector<const CharacterLevelsData*> rare;
  for (const auto& ref : settings->RareCharacters())
    if (ref) rare.push_back(ref.Get());
  // Taken before the islands are appended. With five rare characters it is 5, and if islands are
  // disabled no index reaches it.
  const int firstIsland = static_cast<int>(rare.size());
  if (settings->IslandUnlocksEnabled())
    for (const auto& ref : settings->IslandCharacters())
      if (ref) rare.push_back(ref.Get());
  BuildTab(rareCharacterOptionsParent.Get(), rareOptionPrefab, rare,
           currentRareCharacterSelectionOptions_, firstIsland);
}

void CharacterSelectionScreenController::HandleCharacterUnlocked(int) {
  // Replaces every tile object, so a tile pointer from FindOption must not be kept across an
  // unlock.
  BuildTiles();
}

// ------------------------------------------------------------------- tabs

void CharacterSelectionScreenController::OpenCommonTab() {
  OpenTab(Tab::Common);
}
void CharacterSelectionScreenController::OpenRareTab() {
  OpenTab(Tab::Rare);
}

// The open tab's random-unlock button shows, the other's hides.
void CharacterSelectionScreenController::OpenTab(Tab tab) {
  // Set first, as everything below is derived from it. Opening the tab that is already open just
  // sets the same state again.
  commonTabOpen_ = tab == Tab::Common;
  if (engine::GameObject* p = commonPanel.Get()) p->SetActive(commonTabOpen_);
  if (engine::GameObject* p = rarePanel.Get()) p->SetActive(!commonTabOpen_);
  if (engine::Image* bg = commonPanelButtonBgImage.Get())
    bg->color = commonTabOpen_ ? panelButtonSelectedColor : panelButtonNotSelectedColor;
  if (engine::Image* bg = rarePanelButtonBgImage.Get())
    bg->color = commonTabOpen_ ? panelButtonNotSelectedColor : panelButtonSelectedColor;
  SetShown(commonRandomUnlockButton, commonTabOpen_);
  SetShown(rareRandomUnlockButton, !commonTabOpen_);
}

void CharacterSelectionScreenController::OpenTabOfCurrentCharacter() {
  const GameSettings* settings = Settings();
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!settings || !save) return;
  const CharacterLevelsData* current = FindCharacterData(*settings, save->CurrentCharacterID());
  // Island characters sit in the rare tab, so they open it too. A current character that isn't
  // found falls back to the common tab.
  const bool rare = current && (IsCharacterRare(*settings, *current) ||
                                IsCharacterAnIslandUnlock(*settings, *current));
  OpenTab(rare ? Tab::Rare : Tab::Common);
}

void CharacterSelectionScreenController::HandlePanelOpened() {
  OpenTabOfCurrentCharacter();
}

// --------------------------------------------------------- random unlock

bool CharacterSelectionScreenController::IsRandomUnlockRunning() const {
  // True from payment until HandleRandomCharacterSelected; tiles check it before acting on a tap.
  return rouletteRunning_;
}

void CharacterSelectionScreenController::UnlockRandomCommonCharacter() {
  UnlockRandomCharacter(Tab::Common);
}
void CharacterSelectionScreenController::UnlockRandomRareCharacter() {
  UnlockRandomCharacter(Tab::Rare);
}

void CharacterSelectionScreenController::UnlockRandomCharacter(Tab tab) {
  const GameSettings* settings = Settings();
  SaveDataManager* save = SaveDataManager::SceneInstance();
  // A second press during a roulette would otherwise pay again and replace the reference to the
  // first one.
  if (!settings || !save || rouletteRunning_ || videoWait_.Pending()) return;
  const bool common = tab == Tab::Common;
  const int cost = common ? settings->UnlockRandomCommonCharacterCost()
                          : settings->UnlockRandomRareCharacterCost();
  // Having exactly the cost is enough: with a cost of 500, 500 coins pass and 499 don't.
  if (save->NumberOfPlayerCoins() < cost) return;
  std::vector<const CharacterLevelsData*> candidates;
  for (const auto& ref :
       common ? currentCommonCharacterSelectionOptions_ : currentRareCharacterSelectionOptions_)
    if (const CharacterSelectionOption* tile = ref.Get())
      if (const CharacterLevelsData* data = tile->GetCharacterLevelsData();
          data && !save->GetCharacterUnlocked(data->CharacterID()))
        candidates.push_back(data);
  // Checked before paying, so a tab with everything unlocked takes no coins.
  if (candidates.empty()) return;
  // Paid before the roulette runs; a failed coin write starts nothing.
  if (SpendCoins(*save, cost) != SpendResult::Spent) return;
  auto& roulette = Owner().AddComponent<RandomCharacterSelectionUI>();
  // The candidates are moved out, so the local list must not be used after this.
  roulette.randomCharacterSelectionOptions = std::move(candidates);
  roulette.controller.Reset(this);
  roulette.nextProgressionCharacterID = GetNextProgressionCharacterID(*settings, *save);
  roulette.onRandomCharacterSelected.AddListener(
      this, &CharacterSelectionScreenController::HandleRandomCharacterSelected);
  roulette_.Reset(&roulette);
  // Raised before the event goes out, so listeners already find the roulette running.
  rouletteRunning_ = true;
  // The controller hears its own event, and that is how its buttons get disabled. Without a hub
  // they stay enabled, and the rouletteRunning_ checks alone turn presses away.
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    if (common)
      hub->onCommonCharacterRandomUnlockStarted.Invoke();
    else
      hub->onRareCharacterRandomUnlockStarted.Invoke();
  }
}

void CharacterSelectionScreenController::SetButtonsInteractable(bool common, bool rare,
                                                                bool others) {
  for (const auto& ref : commonButtons) SetInteractable(ref, common);
  for (const auto& ref : rareButtons) SetInteractable(ref, rare);
  SetInteractable(closePanelButton, others);
  // Stays off while a coin video is pending, even when the other buttons come back.
  SetInteractable(rewardVideoButton, others && !videoWait_.Pending());
  SetInteractable(commonRandomUnlockButton, others);
  SetInteractable(rareRandomUnlockButton, others);
}

void CharacterSelectionScreenController::HandleCommonRandomUnlockStarted() {
  // Only the tab being drawn from keeps its buttons, so the player can't switch away from the
  // running roulette.
  SetButtonsInteractable(true, false, false);
}
void CharacterSelectionScreenController::HandleRareRandomUnlockStarted() {
  SetButtonsInteractable(false, true, false);
}

void CharacterSelectionScreenController::HandleRandomCharacterSelected(
    const CharacterLevelsData* character) {
  // Cleared before anything can be skipped, so a null character or a missing save still frees the
  // shop.
  rouletteRunning_ = false;
  roulette_.Reset();
  SaveDataManager* save = SaveDataManager::SceneInstance();
  if (save && character) {
    const int id = character->CharacterID();
    // The character becomes current only if the unlock was recorded.
    if (save->SetCharacterUnlocked(id, true)) save->SetCurrentCharacterID(id);
  }
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onCharacterRandomUnlockCompleted.Invoke();
  // Runs after either outcome and undoes what the start handlers disabled.
  SetButtonsInteractable(true, true, true);
}

// ------------------------------------------------------------ coin video

void CharacterSelectionScreenController::ShowGainExtraCoinsRewardVideo() {
  if (rouletteRunning_) return;
  // The coin amount is read when the reward arrives, not at the press. The last callback gives the
  // button back only if no roulette is running.
  videoWait_.Show(
      *this, RewardedVideoType::CharSelectExtraCoins, rv_placements::kShopExtraCoins,
      rewardVideoButton.Get(),
      [this] {
        if (const GameSettings* settings = Settings())
          PayShopVideoCoins(*this, rewardVideoButton.Get(), settings->CoinsPerRewardVideo());
      },
      [this] { SetInteractable(rewardVideoButton, !rouletteRunning_); });
}

}  // namespace game
