#pragma once
// ReviveAfterDeathUI: the revive offer of the lost screen. Its button plays a
// rewarded video; the reward brings the player character back to life, and
// the screen manager then returns to the in-game screen.
//
// With no video available a press does nothing. While the video is out the
// button takes no presses; a video closed early or that cannot be shown
// gives the button back, and the ad manager's listeners are removed once the
// outcome is in. A rewarded video spends the offer until the lost screen
// comes up for the next death (onGameLostStateEnteredTimeDelayComplete): the
// screen is still up while it leaves, and a second press there must not
// revive a living player in the middle of the fight.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace game {

struct RVDatum;

class ReviveAfterDeathUI : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::Button> rvButton;
  // Shows the current character's level-3 revival icon.
  engine::Ref<engine::Image> level3Icon;

  // The button's action.
  void Revive();
  bool IsWaitingForVideo() const { return waitingForVideo_; }
  // This death's revive has been paid for.
  bool IsSpent() const { return spent_; }

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void HandleNewDeath();
  void HandleRewardedVideoAdRewarded(const RVDatum* datum);
  void HandleRewardedVideoAdClosed(const RVDatum* datum);
  void HandleRewardedVideoAdShowFailed(const RVDatum* datum);
  void EndVideoWait();

  bool waitingForVideo_ = false;
  bool spent_ = false;
};

}  // namespace game
