/*
 * Moves a highlight over a list of candidate characters and hands out the one it ends on. The
 * phase drives it: OnStart leaves Waiting for Spinning, or goes straight to Showing when only one
 * outcome is possible, OnUpdate steps the index and later counts down the show time, and Deliver
 * closes the run from whichever phase it is in. The methods share one index into the candidate
 * list, and tiles are looked up from it through the shop when a highlight changes.
 */
#include "game/meta/random_character_selection_ui.h"

#include "engine/core/engine.h"
#include "game/character/character_levels_data.h"
#include "game/core/save_data_manager.h"
#include "game/meta/character_selection_option.h"
#include "game/meta/character_selection_screen_controller.h"

namespace game {

// Null when the index lies outside the list, which covers an empty list with the index at its
// default 0. Highlight and Deliver rely on that instead of checking the range themselves.
const CharacterLevelsData* RandomCharacterSelectionUI::CurrentCharacter() const {
  const auto& options = randomCharacterSelectionOptions;
  const int i = currentlySelectedCharacterSelectionOptionIndex;
  if (i < 0 || i >= static_cast<int>(options.size())) return nullptr;
  return options[static_cast<std::size_t>(i)];
}

bool RandomCharacterSelectionUI::IsNextProgression(int index) const {
  const auto& options = randomCharacterSelectionOptions;
  if (nextProgressionCharacterID == 0 || index < 0 || index >= static_cast<int>(options.size()))
    return false;
  const CharacterLevelsData* data = options[static_cast<std::size_t>(index)];
  return data && data->CharacterID() == nextProgressionCharacterID;
}

// Acts on the tile of the current index, so the old tile has to be switched off before the index
// moves. A missing shop or tile only loses the visual; the pick itself is not affected.
void RandomCharacterSelectionUI::Highlight(bool on) {
  const CharacterLevelsData* data = CurrentCharacter();
  CharacterSelectionScreenController* shop = controller.Get();
  if (!data || !shop) return;
  if (CharacterSelectionOption* tile = shop->FindOption(data->CharacterID()))
    tile->SetRandomHighlight(on);
}

void RandomCharacterSelectionUI::OnStart() {
  timeBetweenSwitches = 0.1f;
  timeBetweenSwitchesIncreasePerSecond = 0.05f;
  maxTimeBetweenSwitches = 0.25f;
  timeToNextSwitch = 0.0f;
  const int count = static_cast<int>(randomCharacterSelectionOptions.size());
  if (count == 0) {
    Deliver();
    return;
  }
  if (count == 1) {
    PickEarly(0);
    return;
  }
  // With two candidates, one of them the next progression character, only the other can win, so
  // there is nothing to spin for: if index 0 is the excluded one, index 1 is shown at once.
  if (count == 2 && (IsNextProgression(0) || IsNextProgression(1))) {
    PickEarly(IsNextProgression(0) ? 1 : 0);
    return;
  }
  int index = GetEngine().GetRandom().Range(0, count);
  // Steps past the excluded character and wraps at the end: with 3 candidates and a draw of 2, the
  // index becomes (2 + 1) % 3 = 0.
  if (IsNextProgression(index)) index = (index + 1) % count;
  currentlySelectedCharacterSelectionOptionIndex = index;
  Highlight(true);
  phase_ = Phase::Spinning;
}

void RandomCharacterSelectionUI::PickEarly(int index) {
  currentlySelectedCharacterSelectionOptionIndex = index;
  Highlight(true);
  phase_ = Phase::Showing;
  showTimeLeft_ = pickShowTime;
}

void RandomCharacterSelectionUI::Advance() {
  const int count = static_cast<int>(randomCharacterSelectionOptions.size());
  Highlight(false);
  // Spinning starts only with two or more candidates, so the modulo has a non-zero count as long
  // as the list is not emptied meanwhile.
  int index = (currentlySelectedCharacterSelectionOptionIndex + 1) % count;
  if (IsNextProgression(index)) index = (index + 1) % count;
  currentlySelectedCharacterSelectionOptionIndex = index;
  ++switches_;
  Highlight(true);
}

void RandomCharacterSelectionUI::OnUpdate() {
  const float dt = GetEngine().GetTime().deltaTime;
  if (phase_ == Phase::Showing) {
    showTimeLeft_ -= dt;
    if (showTimeLeft_ <= 0.0f) Deliver();
    return;
  }
  if (phase_ != Phase::Spinning) return;
  // The countdown starts at 0, so the first spinning frame steps immediately. A long frame still
  // makes one step at most.
  if (timeToNextSwitch <= 0.0f) {
    Advance();
    timeToNextSwitch = timeBetweenSwitches;
  }
  // The interval itself grows with time and ends the spin: from 0.1 at 0.05 per second it reaches
  // 0.25 after 0.15 / 0.05 = 3 seconds. Whatever is highlighted then is the pick.
  timeBetweenSwitches += timeBetweenSwitchesIncreasePerSecond * dt;
  timeToNextSwitch -= dt;
  if (timeBetweenSwitches >= maxTimeBetweenSwitches) {
    phase_ = Phase::Showing;
    showTimeLeft_ = pickShowTime;
  }
}

// Announces the pick once and goes. The shop's object going inactive, the
// roulette's removal and quitting all end here, so a paid unlock delivers.
void RandomCharacterSelectionUI::Deliver() {
  if (phase_ == Phase::Delivered) return;
  // Ended before its first frame: the first candidate it may pick.
  if (phase_ == Phase::Waiting &&
      IsNextProgression(currentlySelectedCharacterSelectionOptionIndex) &&
      randomCharacterSelectionOptions.size() > 1)
    currentlySelectedCharacterSelectionOptionIndex = 1;
  // Set before the event and Destroy below, because either may lead back here through OnDisable or
  // OnDestroy; the check at the top then returns.
  phase_ = Phase::Delivered;
  Highlight(false);
  const CharacterLevelsData* pick = CurrentCharacter();
  CharacterSelectionScreenController* shop = controller.Get();
  if (shop && !shop->IsDestroyed() && !shop->Owner().IsDestroyed()) {
    // With an empty candidate list the pick is null, and listeners receive that null.
    onRandomCharacterSelected.Invoke(pick);
  } else if (SaveDataManager* save = SaveDataManager::SceneInstance(); save && pick) {
    // The shop went first (its panel destroyed, the scene unloaded): the
    // paid pick is still the player's.
    if (save->SetCharacterUnlocked(pick->CharacterID(), true))
      save->SetCurrentCharacterID(pick->CharacterID());
    if (GameEvents* hub = GameEvents::SceneInstance())
      hub->onCharacterRandomUnlockCompleted.Invoke();
  }
  GetEngine().Destroy(*this);
}

void RandomCharacterSelectionUI::OnDisable() {
  Deliver();
}
void RandomCharacterSelectionUI::OnDestroy() {
  Deliver();
}
void RandomCharacterSelectionUI::OnApplicationQuit() {
  Deliver();
}

}  // namespace game
