#include "game/services/rewarded_video_wait.h"

#include <utility>

#include "game/services/ad_manager.h"
#include "game/services/rv_datum.h"

namespace game {

RewardedVideoWait::~RewardedVideoWait() {
  StopListening();
  MarkDestroyed();  // anything still listed skips this wait from now on
}

bool RewardedVideoWait::Show(const engine::Object& owner, RewardedVideoType type,
                             std::string_view placement, engine::Button* button,
                             Callback onRewarded, Callback onEnded) {
  if (pending_) return false;
  AdManager* ads = AdManager::SceneInstance();
  if (!ads || !ads->IsRewardVideoAvailable()) return false;
  pending_ = true;
  type_ = type;
  ads_.Reset(ads);
  button_.Reset(button);
  ownerLife_ = owner.Life();
  onRewarded_ = std::move(onRewarded);
  onEnded_ = std::move(onEnded);
  if (button) button->interactable = false;
  // Each listener once: a second entry would grant twice for one reward.
  StopListening();
  ads->onRewardedVideoAdRewarded.AddListener(this, &RewardedVideoWait::HandleRewarded);
  ads->onRewardedVideoAdClosed.AddListener(this, &RewardedVideoWait::HandleClosed);
  // A video that could not be shown ends the wait like one closed without reward.
  ads->onRewardedVideoAdShowFailedEvent.AddListener(this, &RewardedVideoWait::HandleClosed);
  ads->ShowRewardVideo(type, placement);
  return true;
}

void RewardedVideoWait::HandleRewarded(const RVDatum* datum) {
  if (!IsRewardedVideoOfType(datum, type_)) return;
  if (AdManager* ads = ads_.Get())
    ads->onRewardedVideoAdRewarded.RemoveListener(this, &RewardedVideoWait::HandleRewarded);
  if (OwnerAlive() && onRewarded_) onRewarded_();
}

void RewardedVideoWait::HandleClosed(const RVDatum* datum) {
  if (!IsRewardedVideoOfType(datum, type_)) return;
  End();
}

void RewardedVideoWait::End() {
  if (!pending_) return;
  StopListening();
  ads_.Reset();
  pending_ = false;
  if (!OwnerAlive()) return;
  if (engine::Button* b = button_.Get()) b->interactable = true;
  // Moved out first: the callback may start the next wait.
  Callback ended = std::move(onEnded_);
  if (ended) ended();
}

void RewardedVideoWait::Cancel() {
  StopListening();
  ads_.Reset();
  pending_ = false;
}

void RewardedVideoWait::StopListening() {
  AdManager* ads = ads_.Get();
  if (!ads) return;
  ads->onRewardedVideoAdRewarded.RemoveListener(this, &RewardedVideoWait::HandleRewarded);
  ads->onRewardedVideoAdClosed.RemoveListener(this, &RewardedVideoWait::HandleClosed);
  ads->onRewardedVideoAdShowFailedEvent.RemoveListener(this, &RewardedVideoWait::HandleClosed);
}

}  // namespace game
