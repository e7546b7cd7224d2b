#pragma once
// RewardedVideoWait: an offer's wait for its own rewarded video. The panel
// that makes the offer owns one (a member) and asks it to show the video:
//
//   videoWait_.Show(*this, RewardedVideoType::FoodSelectExtraCoins,
//                   rv_placements::kShopExtraCoins, rewardVideoButton.Get(),
//                   [this] { ...pay the reward... });
//
// While the video is pending the offer's button is not interactable and a
// second Show does nothing. The wait listens to the ad manager's rewarded,
// closed and show-failed events, each once and only for videos of its type:
// a reward calls onRewarded once; a close or a failed show ends the wait
// (the button is interactable again, then onEnded runs). A wait whose owner
// has been destroyed calls nothing back.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "game/services/rewarded_video_type.h"

namespace game {

class AdManager;
struct RVDatum;

class RewardedVideoWait : public engine::Object {
 public:
  using Callback = std::function<void()>;

  RewardedVideoWait() = default;
  ~RewardedVideoWait() override;

  // Starts the wait and asks the scene's ad manager for the video. Returns
  // false, and does nothing, while a wait is pending or when there is no ad
  // manager or no video available.
  bool Show(const engine::Object& owner, RewardedVideoType type, std::string_view placement,
            engine::Button* button, Callback onRewarded, Callback onEnded = {});
  // Ends a pending wait now, as a close would (button back, onEnded).
  void End();
  // Stops listening without calling back or touching the button.
  void Cancel();

  bool Pending() const { return pending_; }

 private:
  void HandleRewarded(const RVDatum* datum);
  void HandleClosed(const RVDatum* datum);
  void StopListening();
  bool OwnerAlive() const { return ownerLife_ && !ownerLife_->destroyed; }

  bool pending_ = false;
  RewardedVideoType type_ = RewardedVideoType::OfflineEarnings;
  engine::Ref<AdManager> ads_;
  engine::Ref<engine::Button> button_;
  std::shared_ptr<engine::LifeBlock> ownerLife_;
  Callback onRewarded_;
  Callback onEnded_;
};

}  // namespace game
