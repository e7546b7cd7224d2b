/*
 * Runs the end-of-level choice between a video for multiplied coins and declining for the plain
 * sum. Every frame the block nearest the hand's finger tip becomes the choice, its label is
 * highlighted and the video button shows the resulting sum. Both answers go through Pay and set
 * paid_, so the level is paid once; waitingForVideo_ keeps the buttons from acting while a video
 * is out. Pay uses the coin shower, and once no coin is in the air the level completes after a
 * short delay and the next one is requested.
 */
#include "game/ui/end_coins_multiplier_ui.h"

#include <algorithm>
#include <limits>
#include <string>

#include <glm/glm.hpp>

#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"
#include "game/flow/level_manager.h"
#include "game/services/ad_manager.h"
#include "game/ui/coin_collection_anim_ui.h"
#include "game/ui/collection_coin_ui.h"
#include "game/ui/shown.h"

namespace game {

namespace {

constexpr glm::vec4 kWhite{1.0f};
constexpr glm::vec4 kHighlightGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr float kHighlightScale = 1.5f;
// Blend rates per second for the labels: in a 0.02 s frame a growing label covers 0.4 of the
// remaining way and a shrinking one 0.1, so a highlight appears quickly and fades slowly.
constexpr float kGrowRate = 20.0f;
constexpr float kShrinkRate = 5.0f;
constexpr float kSecondsBeforeNextLevel = 1.0f;

void SetInteractable(const engine::Ref<engine::Button>& button, bool interactable) {
  if (engine::Button* b = button.Get()) b->interactable = interactable;
}

}  // namespace

// The product is formed in 64 bits and then clamped, since it can exceed an int: 2,000,000,000
// coins times 3 gives 2,147,483,647.
int MultipliedCoins(int coins, int multiplier) {
  const long long product = static_cast<long long>(coins) * multiplier;
  return static_cast<int>(std::clamp<long long>(product, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// ---------------------------------------------------------------- block labels

void EndCoinMultiplierAmountTextUI::OnCreate() {
  startingLocalScale = GetTransform().LocalScale().x;
  targetLocalScale = startingLocalScale;
  engine::Text* text = GetComponent<engine::Text>();
  if (!text) text = Owner().GetComponentInChildren<engine::Text>(true);
  multiplierAmountText.Reset(text);
}

void EndCoinMultiplierAmountTextUI::OnUpdate() {
  engine::Transform& transform = GetTransform();
  const float current = transform.LocalScale().x;
  const float rate = targetLocalScale > current ? kGrowRate : kShrinkRate;
  // The clamp keeps a long frame from overshooting: 0.1 s at rate 20 would give 2, which becomes 1
  // and lands on the target. The colour below blends with the same t, so it follows the pace of
  // the size.
  const float t = std::clamp(GetEngine().GetTime().deltaTime * rate, 0.0f, 1.0f);
  transform.SetLocalScale(glm::vec3(glm::mix(current, targetLocalScale, t)));
  if (engine::Text* text = multiplierAmountText.Get())
    text->color = glm::mix(text->color, targetColor, t);
}

void MultiplierDatum::Fields(engine::FieldVisitor& v) {
  v("rectTransform", rectTransform);
  v("multiplier", multiplier);
}

// ---------------------------------------------------------------- the panel

void EndCoinsMultiplierUI::Fields(engine::FieldVisitor& v) {
  v("multiplierRewardVideoButton", multiplierRewardVideoButton);
  v("multiplierRewardVideoButtonText", multiplierRewardVideoButtonText);
  v("noThanksButton", noThanksButton);
  v("timeForNoThanksButtonToAppear", timeForNoThanksButtonToAppear);
  v("handIndexFingerTipTransform", handIndexFingerTipTransform);
  v("handAnimator", handAnimator);
  v("multipliersParent", multipliersParent);
  v("multiplierData", multiplierData);
}

void EndCoinsMultiplierUI::OnCreate() {
  if (engine::Button* video = multiplierRewardVideoButton.Get())
    video->onClick.AddListener(this, &EndCoinsMultiplierUI::ShowRewardVideo);
  if (engine::Button* decline = noThanksButton.Get())
    decline->onClick.AddListener(this, &EndCoinsMultiplierUI::DeclineMultiplier);
  SetShown(noThanksButton, false);
}

// Gives each block a label component where it has none and starts it unhighlighted. Entries
// without a rectangle are skipped here and in ChooseClosestMultiplier, so they are never chosen.
void EndCoinsMultiplierUI::OnStart() {
  StartSequence(ShowNoThanksButtonAfterDelay());
  SetHandMoving(true);
  for (MultiplierDatum& datum : multiplierData) {
    engine::RectTransform* block = datum.RectTransform();
    if (!block) continue;
    auto* label = block->Owner().GetComponent<EndCoinMultiplierAmountTextUI>();
    if (!label) label = &block->Owner().AddComponent<EndCoinMultiplierAmountTextUI>();
    label->SetTargetLocalScale(label->StartingLocalScale());
    label->SetTargetColor(kWhite);
    datum.endCoinMultiplierAmountTextUI.Reset(label);
  }
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onAllCoinCollectionAnimsComplete.AddListener(
        this, &EndCoinsMultiplierUI::HandleAllCoinCollectionAnimsComplete);
}

// If the delay runs out during a video the button does appear, but a click does nothing:
// ShowRewardVideo has made it non-interactable, and DeclineMultiplier refuses while waiting.
engine::Sequence EndCoinsMultiplierUI::ShowNoThanksButtonAfterDelay() {
  co_await engine::Seconds(timeForNoThanksButtonToAppear);
  // Once a choice is made the decline button has gone for good.
  if (!paid_) SetShown(noThanksButton, true);
}

// Disabling the animator stops it from driving the hand, which matters because the closest block
// is still recomputed every frame while a video runs.
void EndCoinsMultiplierUI::SetHandMoving(bool moving) {
  if (engine::Animator* hand = handAnimator.Get()) hand->SetEnabled(moving);
}

const MultiplierDatum* EndCoinsMultiplierUI::CurrentClosestMultiplierDatum() const {
  if (closestIndex_ < 0 || closestIndex_ >= static_cast<int>(multiplierData.size())) return nullptr;
  return &multiplierData[static_cast<std::size_t>(closestIndex_)];
}

void EndCoinsMultiplierUI::OnUpdate() {
  ChooseClosestMultiplier();
}

// Starts afresh each frame: the loop sets the labels back to normal and finds the nearest block,
// then that one alone gets the highlight targets. This causes no flicker, as labels only ease
// towards their targets in their own OnUpdate. Without a finger tip nothing is chosen and the
// button text keeps its last value.
void EndCoinsMultiplierUI::ChooseClosestMultiplier() {
  float nearest = std::numeric_limits<float>::max();
  closestIndex_ = -1;
  engine::GameObject* fingerTip = handIndexFingerTipTransform.Get();
  const glm::vec3 tip = fingerTip ? fingerTip->GetTransform().Position() : glm::vec3(0.0f);
  for (std::size_t i = 0; i < multiplierData.size(); ++i) {
    MultiplierDatum& datum = multiplierData[i];
    engine::RectTransform* block = datum.RectTransform();
    if (!block) continue;
    const float distance = glm::distance(block->GetTransform().Position(), tip);
    // Strictly nearer: of two blocks at the same distance the earlier wins.
    if (fingerTip && distance < nearest) {
      nearest = distance;
      closestIndex_ = static_cast<int>(i);
    }
    if (EndCoinMultiplierAmountTextUI* label = datum.EndCoinMultiplierAmountTextUI()) {
      label->SetTargetLocalScale(label->StartingLocalScale());
      label->SetTargetColor(kWhite);
    }
  }
  const MultiplierDatum* closest = CurrentClosestMultiplierDatum();
  if (!closest) return;
  // Uses the same formula as the payout in HandleRewardedVideoAdRewarded: 120 level coins on a
  // block of 3 show 360, and 360 is paid if neither changes meanwhile.
  if (engine::Text* text = multiplierRewardVideoButtonText.Get())
    text->text = std::to_string(MultipliedCoins(LevelCoins(), closest->Multiplier()));
  if (EndCoinMultiplierAmountTextUI* label = closest->EndCoinMultiplierAmountTextUI()) {
    label->SetTargetLocalScale(kHighlightScale * label->StartingLocalScale());
    label->SetTargetColor(kHighlightGreen);
  }
}

int EndCoinsMultiplierUI::LevelCoins() const {
  const PlayerCharacter* player = FindPlayerCharacter();
  return player ? player->CoinsCollectedInThisLevel() : 0;
}

// ---------------------------------------------------------------- the video

void EndCoinsMultiplierUI::ShowRewardVideo() {
  if (paid_ || waitingForVideo_) return;
  AdManager* ads = AdManager::SceneInstance();
  if (!ads || !ads->IsRewardVideoAvailable()) return;
  SetHandMoving(false);
  // From here both button handlers return early until EndVideoWait clears the flag.
  waitingForVideo_ = true;
  // Never twice on the list: a handler must run once per outcome.
  if (!ads->onRewardedVideoAdShowFailedEvent.HasListener(
          this, &EndCoinsMultiplierUI::HandleRewardedVideoAdShowFailed))
    ads->onRewardedVideoAdShowFailedEvent.AddListener(
        this, &EndCoinsMultiplierUI::HandleRewardedVideoAdShowFailed);
  if (!ads->onRewardedVideoAdRewarded.HasListener(
          this, &EndCoinsMultiplierUI::HandleRewardedVideoAdRewarded))
    ads->onRewardedVideoAdRewarded.AddListener(
        this, &EndCoinsMultiplierUI::HandleRewardedVideoAdRewarded);
  if (!ads->onRewardedVideoAdClosed.HasListener(this,
                                                &EndCoinsMultiplierUI::HandleRewardedVideoAdClosed))
    ads->onRewardedVideoAdClosed.AddListener(this,
                                             &EndCoinsMultiplierUI::HandleRewardedVideoAdClosed);
  ads->ShowRewardVideo(RewardedVideoType::EndCoinsMultiplier, rv_placements::kEndCoinsMultiplier);
  // Nothing in this class shows the video button again, so after an unrewarded video declining is
  // the choice left.
  SetShown(multiplierRewardVideoButton, false);
  SetInteractable(noThanksButton, false);
}

// Rewards for other video types are ignored. The listener is removed before paying and paid_ is
// tested, so a repeated reward pays nothing. The sum comes from the block chosen at this moment,
// or is the plain level coins when there is none.
void EndCoinsMultiplierUI::HandleRewardedVideoAdRewarded(const RVDatum* datum) {
  if (!IsRewardedVideoOfType(datum, RewardedVideoType::EndCoinsMultiplier)) return;
  if (AdManager* ads = AdManager::SceneInstance())
    ads->onRewardedVideoAdRewarded.RemoveListener(
        this, &EndCoinsMultiplierUI::HandleRewardedVideoAdRewarded);
  if (paid_) return;
  rvRewarded = true;
  const MultiplierDatum* closest = CurrentClosestMultiplierDatum();
  if (!closest)
    GetEngine().GetLog().Warning(
        "EndCoinsMultiplierUI: no block is highlighted; the reward pays the level's coins");
  const int coins = MultipliedCoins(LevelCoins(), closest ? closest->Multiplier() : 1);
  engine::GameObject* from =
      multiplierRewardVideoButton ? &multiplierRewardVideoButton->Owner() : nullptr;
  Pay(coins, from);
  onRVRewarded.Invoke(coins);
  SetShown(noThanksButton, false);
  SetShown(multipliersParent, false);
  // Pay may already have started the level's completion, but that waits a second first, so this
  // event still comes before onLevelComplete.
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onNextLevelButtonClicked.Invoke();
}

void EndCoinsMultiplierUI::HandleRewardedVideoAdClosed(const RVDatum* datum) {
  if (!IsRewardedVideoOfType(datum, RewardedVideoType::EndCoinsMultiplier)) return;
  EndVideoWait();
}

// A video that could not be shown ends the wait as one closed without reward.
void EndCoinsMultiplierUI::HandleRewardedVideoAdShowFailed(const RVDatum* datum) {
  if (!IsRewardedVideoOfType(datum, RewardedVideoType::EndCoinsMultiplier)) return;
  EndVideoWait();
}

// Shared by closed and failed videos. The reward handler sets rvRewarded, so a close that follows
// a reward only drops the listeners and the flag; otherwise the hand moves and the decline button
// works again.
void EndCoinsMultiplierUI::EndVideoWait() {
  RemoveVideoListeners();
  waitingForVideo_ = false;
  if (rvRewarded || paid_) return;
  SetHandMoving(true);
  SetInteractable(noThanksButton, true);
}

void EndCoinsMultiplierUI::RemoveVideoListeners() {
  AdManager* ads = AdManager::SceneInstance();
  if (!ads) return;
  ads->onRewardedVideoAdShowFailedEvent.RemoveListener(
      this, &EndCoinsMultiplierUI::HandleRewardedVideoAdShowFailed);
  ads->onRewardedVideoAdRewarded.RemoveListener(
      this, &EndCoinsMultiplierUI::HandleRewardedVideoAdRewarded);
  ads->onRewardedVideoAdClosed.RemoveListener(this,
                                              &EndCoinsMultiplierUI::HandleRewardedVideoAdClosed);
}

// ---------------------------------------------------------------- declining

void EndCoinsMultiplierUI::DeclineMultiplier() {
  if (paid_ || waitingForVideo_) return;
  SetInteractable(noThanksButton, false);
  SetHandMoving(false);
  Pay(LevelCoins(), noThanksButton ? &noThanksButton->Owner() : nullptr);
  SetShown(multiplierRewardVideoButton, false);
  SetShown(noThanksButton, false);
  SetShown(multipliersParent, false);
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onNextLevelButtonClicked.Invoke();
}

// ---------------------------------------------------------------- paying

void EndCoinsMultiplierUI::Pay(int coins, engine::GameObject* from) {
  // Set first, so that no later click or reward pays again and a landing event from now on counts
  // as the end of this payment.
  paid_ = true;
  CoinCollectionAnimUI* shower = FindCoinCollectionAnimUI();
  if (!shower) {
    GetEngine().GetLog().Error(
        "EndCoinsMultiplierUI: no coin collection animation; the coins are banked at once");
    CreditCollectedCoins(coins, /*levelCoins=*/false);
    StartLevelCompletion();
    return;
  }
  const glm::vec3 position = from ? from->GetTransform().Position() : GetTransform().Position();
  // Coins whose image could not be made are already banked when this returns, which may leave
  // nothing in the air; the check below then completes the level. Coins of an earlier burst share
  // the count, so completion waits for them too.
  shower->SpawnCoins(position, coins, /*levelCoins=*/false);
  // Nothing in the air (a payment of no coins): no landing will be announced.
  if (shower->NumberOfUncollectedCoins() == 0) StartLevelCompletion();
}

void EndCoinsMultiplierUI::HandleAllCoinCollectionAnimsComplete() {
  // Coins of something else landing before the choice do not end the level.
  if (paid_) StartLevelCompletion();
}

// Both Pay and the landing event can ask for completion, and later landings can ask again; the
// flag lets only the first request start the sequence.
void EndCoinsMultiplierUI::StartLevelCompletion() {
  if (levelCompletionStarted_) return;
  levelCompletionStarted_ = true;
  StartSequence(CompleteLevelAfterDelay());
}

engine::Sequence EndCoinsMultiplierUI::CompleteLevelAfterDelay() {
  co_await engine::Seconds(kSecondsBeforeNextLevel);
  // Listeners hear of the completed level before time is stopped and the reload is requested. The
  // time scale is not set back here.
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onLevelComplete.Invoke();
  GetEngine().GetTime().SetTimeScale(0.0f);
  if (LevelManager* levels = LevelManager::SceneInstance()) {
    levels->ReloadLevel(true);
  } else {
    GetEngine().GetLog().Error("EndCoinsMultiplierUI: no LevelManager; the next level never loads");
  }
}

}  // namespace game
