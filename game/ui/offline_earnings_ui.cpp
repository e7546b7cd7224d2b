/*
 * Turns the time since the last quit into a capped coin amount and pays it, or triple it, through
 * one of two buttons. Open fixes the amount and clears both flags; until then the amount is 0 and
 * a press pays nothing. Claim pays and ends the flow in one go, while WatchVideo only locks the
 * buttons and leaves the rest to the ad manager's reward, close and show-failed events. locked_
 * bars a second press, and completed_ keeps the end event to one for each Open.
 */
#include "game/ui/offline_earnings_ui.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/engine.h"
#include "engine/prefs/preference_store.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/session_manager.h"
#include "game/services/ad_manager.h"
#include "game/ui/coin_collection_anim_ui.h"
#include "game/ui/collection_coin_ui.h"

namespace game {

std::optional<int> OfflineMinutes(const std::optional<engine::LocalDateTime>& quit,
                                  const engine::LocalDateTime& now) {
  if (!quit) return std::nullopt;
  const std::int64_t seconds = now.ToSeconds() - quit->ToSeconds();
  if (seconds < 0) return std::nullopt;
  // Part minutes are cut off, then full hours are dropped: 3,599 seconds gives 59, while 3,600
  // gives 0.
  return static_cast<int>((seconds / 60) % 60);
}

std::optional<int> CheckOfflineEarnings(engine::Engine& engine) {
  const SessionManager* session = SessionManager::Instance();
  // Without a session manager there is no record of an earlier check, so this one goes ahead.
  if (session && session->HasOfflineEarningsCheckBeenDone()) return std::nullopt;
  std::optional<int> minutes;
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  const GameSettings* settings = CurrentGameSettings();
  // LastAppQuitTime is nothing when the key is absent or its text is not a
  // date-time (the store reports that once).
  if (save && settings) {
    minutes = OfflineMinutes(save->LastAppQuitTime(), engine.GetTime().Now());
    // A result equal to the minimum still counts: with a minimum of 10, 9 becomes nothing and 10
    // is returned.
    if (minutes && *minutes < settings->OfflineEarningsMinNumberOfMinutes()) minutes.reset();
  }
  // Raised even when there is nothing to pay, and before the caller receives the minutes, so
  // listeners run before the panel can be opened with them.
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onOfflineEarningsCheckComplete.Invoke();
  if (minutes)
    engine.GetLog().Infof("offline: {} minutes away count for offline earnings", *minutes);
  return minutes;
}

// ---------------------------------------------------------------- the panel

void OfflineEarningsUI::Fields(engine::FieldVisitor& v) {
  v("claimButton", claimButton);
  v("rewardVideoButton", rewardVideoButton);
  v("numberOfCoinsText", numberOfCoinsText);
}

void OfflineEarningsUI::OnCreate() {
  if (engine::Button* button = claimButton.Get())
    button->onClick.AddListener(this, &OfflineEarningsUI::Claim);
  if (engine::Button* button = rewardVideoButton.Get())
    button->onClick.AddListener(this, &OfflineEarningsUI::WatchVideo);
}

void OfflineEarningsUI::OnDestroy() {
  // The panel can go while a video is still out; its handlers must not stay on the ad manager's
  // events after that.
  RemoveAdListeners();
}

bool OfflineEarningsUI::Open(int minutes) {
  // Nothing to earn without an earlier quit that reads as a date-time.
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!save || !save->LastAppQuitTime()) {
    Owner().SetActive(false);
    return false;
  }
  const GameSettings* settings = CurrentGameSettings();
  const long long perMinute = settings ? settings->OfflineCoinsEarnedPerMinute() : 0;
  const long long cap = settings ? settings->MaxOfflineEarningsPerSession() : 0;
  const long long earned = static_cast<long long>(std::max(minutes, 0)) * std::max(perMinute, 0LL);
  // At 40 minutes, 5 coins a minute and a cap of 150, the 200 earned becomes 150. The upper limit
  // is a third of the largest int, so that the tripled video reward still fits an int. Without
  // settings both rate and cap are 0, and the panel opens showing 0.
  cappedCoinsEarned = static_cast<int>(std::clamp(
      std::min(earned, cap), 0LL, static_cast<long long>(std::numeric_limits<int>::max() / 3)));
  if (engine::Text* text = numberOfCoinsText.Get()) text->text = std::to_string(cappedCoinsEarned);
  locked_ = false;
  completed_ = false;
  // Unlock touches only the buttons, so the flags are cleared separately above; a panel opened
  // again would otherwise ignore presses on buttons that look usable.
  Unlock();
  Owner().SetActive(true);
  return true;
}

void OfflineEarningsUI::Claim() {
  if (locked_ || completed_) return;
  // Locked before paying, so a press that arrives while the coins are being handed over is turned
  // away.
  Lock();
  GetEngine().GetLog().Infof("offline: {} coins claimed", cappedCoinsEarned);
  Pay(cappedCoinsEarned, claimButton.Get());
  CompleteFlow();
}

void OfflineEarningsUI::WatchVideo() {
  if (locked_ || completed_) return;
  AdManager* ads = AdManager::SceneInstance();
  // Leaves before locking, so with no video to show the player can still claim the plain amount.
  if (!ads || !ads->IsRewardVideoAvailable()) return;
  Lock();
  // Clears what an earlier attempt may have left, so that each handler is on its list once and one
  // reward pays once.
  RemoveAdListeners();
  ads->onRewardedVideoAdRewarded.AddListener(this,
                                             &OfflineEarningsUI::HandleRewardedVideoAdRewarded);
  ads->onRewardedVideoAdClosed.AddListener(this, &OfflineEarningsUI::HandleRewardedVideoAdClosed);
  ads->onRewardedVideoAdShowFailedEvent.AddListener(
      this, &OfflineEarningsUI::HandleRewardedVideoAdShowFailed);
  // Comes after the listeners are added, so an outcome reported during this very call is still
  // heard.
  ads->ShowRewardVideo(RewardedVideoType::OfflineEarnings, rv_placements::kOfflineEarnings);
}

void OfflineEarningsUI::HandleRewardedVideoAdRewarded(const RVDatum* datum) {
  if (!IsRewardedVideoOfType(datum, RewardedVideoType::OfflineEarnings)) return;
  if (AdManager* ads = AdManager::SceneInstance())
    ads->onRewardedVideoAdRewarded.RemoveListener(
        this, &OfflineEarningsUI::HandleRewardedVideoAdRewarded);
  // Three times the amount instead of it, not on top of it.
  GetEngine().GetLog().Infof("offline: {} coins for the video", cappedCoinsEarned * 3);
  Pay(cappedCoinsEarned * 3, rewardVideoButton.Get());
}

// Closing ends the flow whether or not a reward came; the coins themselves are paid only by the
// reward handler.
void OfflineEarningsUI::HandleRewardedVideoAdClosed(const RVDatum* datum) {
  if (!IsRewardedVideoOfType(datum, RewardedVideoType::OfflineEarnings)) return;
  RemoveAdListeners();
  CompleteFlow();
}

// A video that could not be shown was never taken: the panel stays, and the
// player may still claim or try the video again.
void OfflineEarningsUI::HandleRewardedVideoAdShowFailed(const RVDatum* datum) {
  if (!IsRewardedVideoOfType(datum, RewardedVideoType::OfflineEarnings)) return;
  RemoveAdListeners();
  locked_ = false;
  Unlock();
}

void OfflineEarningsUI::Pay(int coins, const engine::Button* from) {
  // A zero amount skips the animation, but Claim still completes the flow afterwards.
  if (coins <= 0) return;
  CoinCollectionAnimUI* shower = FindCoinCollectionAnimUI();
  if (!shower) {
    GetEngine().GetLog().Error(
        "offline: no coin collection animation; the offline earnings are banked at once");
    CreditCollectedCoins(coins, /*levelCoins=*/false);
    return;
  }
  const glm::vec3 position =
      from ? from->Owner().GetTransform().Position() : GetTransform().Position();
  shower->SpawnCoins(position, coins, /*levelCoins=*/false);
}

void OfflineEarningsUI::CompleteFlow() {
  if (completed_) return;
  // Set before the event goes out, so a listener that leads back here cannot raise it twice.
  completed_ = true;
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onOfflineEarningsFlowComplete.Invoke();
}

void OfflineEarningsUI::Lock() {
  locked_ = true;
  if (engine::Button* button = claimButton.Get()) button->interactable = false;
  if (engine::Button* button = rewardVideoButton.Get()) button->interactable = false;
}

void OfflineEarningsUI::Unlock() {
  if (engine::Button* button = claimButton.Get()) button->interactable = true;
  if (engine::Button* button = rewardVideoButton.Get()) button->interactable = true;
}

void OfflineEarningsUI::RemoveAdListeners() {
  AdManager* ads = AdManager::SceneInstance();
  if (!ads) return;
  ads->onRewardedVideoAdRewarded.RemoveListener(this,
                                                &OfflineEarningsUI::HandleRewardedVideoAdRewarded);
  ads->onRewardedVideoAdClosed.RemoveListener(this,
                                              &OfflineEarningsUI::HandleRewardedVideoAdClosed);
  ads->onRewardedVideoAdShowFailedEvent.RemoveListener(
      this, &OfflineEarningsUI::HandleRewardedVideoAdShowFailed);
}

}  // namespace game
