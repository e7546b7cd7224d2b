#pragma once
// Offline earnings: coins earned per minute away, paid when the player comes
// back, claimed as they are or tripled for a rewarded video.
//
// The check runs once per run of the application, at the start of its first
// level: CheckOfflineEarnings measures the time away once and says how many
// minutes to pay (nothing when the panel stays hidden); the caller opens the
// panel with exactly those minutes (OfflineEarningsUI::Open), so the amount
// shown is the amount measured. Minutes count the minutes past the whole hour
// of the absence (2 h 05 min counts 5), and a clock set back counts nothing.
//
//   if (auto minutes = CheckOfflineEarnings(GetEngine())) panel->Open(*minutes);
//   else panel->Owner().SetActive(false);
//
// OfflineEarningsUI is the panel. Its claim and video buttons both lock at
// the first press that is taken (a claim, or a video that is really shown),
// so one absence pays once: the amount, or three times the amount for a
// rewarded video, never both. The flow ends with onOfflineEarningsFlowComplete.
#include <optional>

#include "engine/base/time.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace game {

struct RVDatum;

// The minutes past the whole hour from `quit` to `now` (0..59); nothing when
// there is no earlier quit or `now` is before it.
std::optional<int> OfflineMinutes(const std::optional<engine::LocalDateTime>& quit,
                                  const engine::LocalDateTime& now);

// The level-start offline-earnings check. Nothing, and no event, when the
// session has made it already. Otherwise it raises onOfflineEarningsCheckComplete
// and returns the minutes to pay when a stored quit time that reads as a
// date-time lies at least offlineEarningsMinNumberOfMinutes (counted as above)
// before the engine's clock; else nothing.
std::optional<int> CheckOfflineEarnings(engine::Engine& engine);

class OfflineEarningsUI : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::Button> claimButton;
  engine::Ref<engine::Button> rewardVideoButton;
  engine::Ref<engine::Text> numberOfCoinsText;

  // Shows the panel for `minutes` away: the smaller of minutes x
  // offlineCoinsEarnedPerMinute and maxOfflineEarningsPerSession. Negative
  // minutes count as none. Without a stored quit time that reads as a
  // date-time there is nothing to earn: the panel stays hidden (false).
  bool Open(int minutes);
  int CappedCoinsEarned() const { return cappedCoinsEarned; }
  // A claim or a video has been taken; the buttons take no more presses.
  bool IsLocked() const { return locked_; }

  // The buttons' actions.
  void Claim();
  void WatchVideo();

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Lock();
  void Unlock();
  void Pay(int coins, const engine::Button* from);
  void CompleteFlow();
  void RemoveAdListeners();
  void HandleRewardedVideoAdRewarded(const RVDatum* datum);
  void HandleRewardedVideoAdClosed(const RVDatum* datum);
  void HandleRewardedVideoAdShowFailed(const RVDatum* datum);

  int cappedCoinsEarned = 0;
  bool locked_ = false;
  bool completed_ = false;
};

}  // namespace game
