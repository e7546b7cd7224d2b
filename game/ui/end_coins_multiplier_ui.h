#pragma once
// EndCoinsMultiplierUI: the coin multiplier panel of the won screen. A hand
// sweeps its finger over a row of multiplier blocks; the block nearest the
// fingertip is highlighted and the video button shows the level's coins
// times its multiplier. Watching the rewarded video pays that amount; the
// decline button (it appears after timeForNoThanksButtonToAppear seconds)
// pays the plain level coins. The coins fly into the coin counter and bank
// as they land; once all have landed, a second later, the next level loads.
//
// A video that cannot be shown, or is closed before its reward, leaves the
// hand sweeping again with only the decline button (the video button does
// not come back). Each choice is taken once: the decline button stops
// taking presses at its first, and the level ends exactly once.
//
// The won screen (GameWonUIController) shows the panel; the panel ends the
// level from there.
#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {
class Animator;
}

namespace game {

struct RVDatum;

// The label animator of one block: grows quickly into the highlight and
// shrinks slowly out of it, blending its text colour the same way.
class EndCoinMultiplierAmountTextUI : public engine::Component {
 public:
  float TargetLocalScale() const { return targetLocalScale; }
  void SetTargetLocalScale(float scale) { targetLocalScale = scale; }
  glm::vec4 TargetColor() const { return targetColor; }
  void SetTargetColor(glm::vec4 color) { targetColor = color; }
  // The block's uniform scale when the animator was added.
  float StartingLocalScale() const { return startingLocalScale; }
  void SetStartingLocalScale(float scale) { startingLocalScale = scale; }

  void OnCreate() override;
  void OnUpdate() override;

 private:
  float targetLocalScale = 1.0f;
  glm::vec4 targetColor{1.0f};
  float startingLocalScale = 1.0f;
  engine::Ref<engine::Text> multiplierAmountText;
};

// One block of the row.
struct MultiplierDatum {
  engine::Ref<engine::RectTransform> rectTransform;
  int multiplier = 1;
  // Added to the block when the panel starts.
  engine::Ref<game::EndCoinMultiplierAmountTextUI> endCoinMultiplierAmountTextUI;

  engine::RectTransform* RectTransform() const { return rectTransform.Get(); }
  int Multiplier() const { return multiplier; }
  game::EndCoinMultiplierAmountTextUI* EndCoinMultiplierAmountTextUI() const {
    return endCoinMultiplierAmountTextUI.Get();
  }

  void Fields(engine::FieldVisitor& v);
};

class EndCoinsMultiplierUI : public engine::Component {
 public:
  // Raised once the reward is paid, with the coins paid.
  engine::EventWrapper<int> onRVRewarded;

  // --- Authored ---
  engine::Ref<engine::Button> multiplierRewardVideoButton;
  engine::Ref<engine::Text> multiplierRewardVideoButtonText;
  engine::Ref<engine::Button> noThanksButton;
  float timeForNoThanksButtonToAppear = 2.0f;  // seconds
  engine::Ref<engine::GameObject> handIndexFingerTipTransform;
  engine::Ref<engine::Animator> handAnimator;
  engine::Ref<engine::GameObject> multipliersParent;
  std::vector<MultiplierDatum> multiplierData;

  // The block nearest the fingertip this frame, or nullptr.
  const MultiplierDatum* CurrentClosestMultiplierDatum() const;
  bool RVRewarded() const { return rvRewarded; }
  // Whether the video is out (requested, its outcome not yet heard).
  bool IsWaitingForVideo() const { return waitingForVideo_; }
  // Whether a payment was made (by the video or the decline button).
  bool HasPaid() const { return paid_; }

  // The two buttons' actions (their clicks call these).
  void ShowRewardVideo();
  void DeclineMultiplier();

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  engine::Sequence ShowNoThanksButtonAfterDelay();
  engine::Sequence CompleteLevelAfterDelay();
  void ChooseClosestMultiplier();
  void SetHandMoving(bool moving);
  int LevelCoins() const;
  void Pay(int coins, engine::GameObject* from);
  void EndVideoWait();
  void RemoveVideoListeners();

  void HandleRewardedVideoAdRewarded(const RVDatum* datum);
  void HandleRewardedVideoAdClosed(const RVDatum* datum);
  void HandleRewardedVideoAdShowFailed(const RVDatum* datum);
  void HandleAllCoinCollectionAnimsComplete();
  void StartLevelCompletion();

  int closestIndex_ = -1;
  bool rvRewarded = false;
  bool waitingForVideo_ = false;
  bool paid_ = false;
  bool levelCompletionStarted_ = false;
};

// The video button's amount: coins × multiplier, held within an int.
int MultipliedCoins(int coins, int multiplier);

}  // namespace game
