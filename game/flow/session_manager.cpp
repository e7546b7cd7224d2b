/*
 * Keeps session-wide state in one surviving instance while game scenes come and go. A later copy
 * only tells the kept instance to attach to the new scene's event hub. The first one also works
 * out the level at which the rating panel may next appear, and a declined rating moves that level
 * on.
 */
#include "game/flow/session_manager.h"

#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/saturating.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"

namespace game {

void SessionManager::SetAdsEnabled(bool value) {
  // Listeners hear real changes only; setting the same value again is silent.
  if (value == adsEnabled) return;
  adsEnabled = value;
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onAdsEnabledChanged.Invoke(value);
}

void SessionManager::OnCreate() {
  Singleton::OnCreate();
  SessionManager* kept = Instance();
  if (kept && kept != this) {
    // A later game scene's copy: it goes, the kept one hears this scene.
    kept->FollowHub();
    return;
  }

  SaveDataManager* save = SaveDataManager::SceneInstance();
  const GameSettings* settings = CurrentGameSettings();
  // Must be set before FollowHub, which reads it to decide on the rating listener. Missing save
  // data counts as no rating given.
  ratingListened_ = !(save && save->HasRatingBeenGiven());
  FollowHub();
  if (!ratingListened_ || !save || !settings) return;
  const int level = save->CurrentLevel();
  if (save->IsFirstLaunch()) {
    // At level 4 with a delay of 3, the panel level becomes 7. Clearing the flag makes later runs
    // use the session delay instead.
    nextRatingPanelPopupLevel = SaturatingAdd(level, settings->RatingLaunchFirstLevelDelay());
    save->SetIsFirstLaunch(false);
  } else {
    nextRatingPanelPopupLevel = SaturatingAdd(level, settings->RatingSessionFirstLevelDelay());
  }
}

void SessionManager::FollowHub() {
  GameEvents* hub = GameEvents::SceneInstance();
  if (!hub) return;
  // Removing first keeps one registration even if the same hub is followed twice.
  hub->onOfflineEarningsCheckComplete.RemoveListener(
      this, &SessionManager::HandleOfflineEarningsCheckComplete);
  hub->onOfflineEarningsCheckComplete.AddListener(
      this, &SessionManager::HandleOfflineEarningsCheckComplete);
  if (!ratingListened_) return;
  hub->onRatingDeclined.RemoveListener(this, &SessionManager::HandleRatingDeclined);
  hub->onRatingDeclined.AddListener(this, &SessionManager::HandleRatingDeclined);
}

void SessionManager::HandleOfflineEarningsCheckComplete() {
  hasOfflineEarningsCheckBeenDone = true;
}

void SessionManager::HandleRatingDeclined() {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  const GameSettings* settings = CurrentGameSettings();
  if (!save || !settings) return;
  // Counts from the level current at the refusal: level 10 with a delay of 5 gives 15.
  nextRatingPanelPopupLevel = SaturatingAdd(save->CurrentLevel(), settings->RatingNextLevelDelay());
}

}  // namespace game
