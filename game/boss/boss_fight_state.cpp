#include "game/boss/boss_fight_state.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "game/boss/boss.h"
#include "game/character/player_character.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/flow/game_lost_state.h"
#include "game/flow/game_won_state.h"
#include "game/flow/level_manager.h"

namespace game {

namespace {

// Adds the listener unless the same owner and method are registered already.
template <class C, class... Args>
void AddOnce(EventWrapper<Args...>& event, C* owner, void (C::*method)(Args...)) {
  if (!event.HasListener(owner, method)) event.AddListener(owner, method);
}

}  // namespace

void BossFightState::Fields(engine::FieldVisitor& v) {
  v("holdPunchFrames", holdPunchFrames, engine::IntRange(1, 600));
  v("holdLaunchFrames", holdLaunchFrames, engine::IntRange(1, 600));
  v("reducedMotionSlowMotionTimeScale", reducedMotionSlowMotionTimeScale);
}

void BossFightState::OnCreate() {
  SetEnabled(false);
}

void BossFightState::OnEnable() {
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onBossFightStarted.Invoke();
  AddListeners();
  openinterval = false;
  heldFrames_ = 0;
  const GameSettings* settings = CurrentGameSettings();
  timeToFinalTap = settings ? settings->TimeDelayForFinalTap() : 0.0f;
  // A boss whose health is gone already (a boss health of 0) is kicked by the
  // first tap.
  OnBossHealthUpdated();
}

void BossFightState::AddListeners() {
  if (!character_) character_.Reset(FindPlayerCharacter());
  if (PlayerCharacter* character = character_.Get())
    AddOnce(character->onCharacterHealthUpdated, this, &BossFightState::OnCharacterHealthUpdated);
  GameEvents* hub = GameEvents::SceneInstance();
  if (!hub) return;
  AddOnce(hub->onBossHealthUpdated, this, &BossFightState::OnBossHealthUpdated);
  AddOnce(hub->onCharacterKickSlowMotionPointReached, this,
          &BossFightState::OnCharacterKickSlowMotionPointReached);
  AddOnce(hub->onCharacterKickSlowMotionEndPointReached, this,
          &BossFightState::OnCharacterKickSlowMotionEndPointReached);
  AddOnce(hub->onBossHitWater, this, &BossFightState::OnBossHitWater);
  AddOnce(hub->onIslandUnlockCollected, this, &BossFightState::OnIslandUnlockCollected);
  AddOnce(hub->onInterstitialShowStarted, this, &BossFightState::OnInterstitialShowStarted);
  AddOnce(hub->onInterstitialFlowComplete, this, &BossFightState::OnInterstitialFlowComplete);
  AddOnce(hub->onInterstitialFlowComplete, this, &BossFightState::OnInterstitialOver);
  AddOnce(hub->onIslandUnlockTimeToUnlock, this, &BossFightState::OnIslandUnlockTimeToUnlock);
  AddOnce(hub->onUnlockIslandHit, this, &BossFightState::OnUnlockIslandHit);
}

bool BossFightState::TapOccurred() {
  const engine::Input* input = GetEngine().GetModule<engine::Input>();
  if (!input) return false;
  if (input->GetPointerDown()) {
    heldFrames_ = 0;
    return true;
  }
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!input->GetPointer() || !save || !save->Accessibility(AccessibilityOption::HoldToPunch)) {
    heldFrames_ = 0;
    return false;
  }
  const int interval = slowMoStarted && !slowMoDone ? holdLaunchFrames : holdPunchFrames;
  if (++heldFrames_ < interval) return false;
  heldFrames_ = 0;
  return true;
}

// --- Each frame ---

void BossFightState::OnUpdate() {
  const bool tap = TapOccurred();
  if (!hasBossHitWater) {
    if (slowMoDone) {
      FinalTapStep(tap);
    } else if (tap) {
      // Taps of the launch window order the kick again as well as filling
      // the power below.
      if (PlayerCharacter* character = character_.Get()) {
        if (mustKickNext)
          character->Kick();
        else
          character->Punch();
      }
    }
  }
  if (hasBossHitWater && hadInterstitialFlowBeenCompleted && !hasBossHitIsland) {
    LeaveFor<GameWonState>();
    return;
  }
  if (slowMoStarted && !slowMoDone) LaunchPowerStep(tap);
}

void BossFightState::FinalTapStep(bool tap) {
  if (timeToFinalTap > 0.0f) {
    // The frame the wait runs out reads no tap.
    timeToFinalTap -= GetEngine().GetTime().deltaTime;
    if (timeToFinalTap <= 0.0f)
      if (GameEvents* hub = GameEvents::SceneInstance()) hub->onTimeDelayForFinalPunchOver.Invoke();
    return;
  }
  if (hasFinalTapBeenDone >= kMaxFinalTaps || !tap || openinterval) return;
  ++hasFinalTapBeenDone;
  openinterval = true;
  if (Boss* boss = Boss::SceneInstance()) boss->ApplyFinalTapForce(hasFinalTapBeenDone > 1);
  // Started once per state: only the first tap opens a pause that ends.
  if (co == 0) co = StartSequence(WaitTime());
}

void BossFightState::LaunchPowerStep(bool tap) {
  const GameSettings* settings = CurrentGameSettings();
  if (!settings) return;
  // Real seconds: the slow motion must not slow the drain.
  currentBossLaunchPowerNormalized -=
      settings->BossLaunchForceDecreasePerSecond() * GetEngine().GetTime().unscaledDeltaTime;
  currentBossLaunchPowerNormalized = std::clamp(currentBossLaunchPowerNormalized, 0.0f, 1.0f);
  if (!tap) return;
  currentBossLaunchPowerNormalized += settings->BossLaunchForceIncreasePerTap();
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onLaunchFillChanged.Invoke();
  if (currentBossLaunchPowerNormalized > kFullPower) RestoreTimeScale();
}

engine::Sequence BossFightState::WaitTime() {
  co_await engine::Seconds(kFinalTapInterval);
  openinterval = false;
}

template <class Next>
void BossFightState::LeaveFor() {
  SetEnabled(false);
  if (Next* next = Next::SceneInstance()) next->SetEnabled(true);
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onBossFightStateExited.Invoke();
}

void BossFightState::RestoreTimeScale() {
  if (!interstitialPending_) GetEngine().GetTime().SetTimeScale(1.0f);
}

void BossFightState::SetGravity(float downward) {
  if (auto* physics = GetEngine().GetModule<engine::PhysicsWorld>())
    physics->SetGravity({0.0f, downward, 0.0f});
}

// --- Handlers ---

void BossFightState::OnCharacterHealthUpdated(Character* character) {
  if (!IsActiveAndEnabled() || !character || character->CurrentHealth() > 0) return;
  LeaveFor<GameLostState>();
}

void BossFightState::OnBossHealthUpdated() {
  Boss* boss = Boss::SceneInstance();
  if (boss && boss->Health() <= 0) mustKickNext = true;
}

void BossFightState::OnCharacterKickSlowMotionPointReached() {
  if (slowMoStarted) return;
  const GameSettings* settings = CurrentGameSettings();
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  // A shorter slow motion is a faster one; a scale that would stop the game
  // (or run it backwards) is no slow motion at all and keeps the normal one.
  const bool reducedMotion =
      save && save->ReducedMotion() && reducedMotionSlowMotionTimeScale > 0.0f;
  GetEngine().GetTime().SetTimeScale(reducedMotion ? reducedMotionSlowMotionTimeScale
                                     : settings    ? settings->PlayerKickSlowMotionTimeScale()
                                                   : 1.0f);
  slowMoStarted = true;
  const float fallGravity = settings ? settings->BossFallGravity() : -kNormalGravity;
  SetGravity(-fallGravity);
}

void BossFightState::OnCharacterKickSlowMotionEndPointReached() {
  if (slowMoDone) return;
  slowMoDone = true;
  // The ad manager may have paused the game for an interstitial at this very
  // point (it hears the kick's end first): the boss is launched, and flies
  // once the interstitial is over.
  RestoreTimeScale();
  if (Boss* boss = Boss::SceneInstance()) boss->PushBack(currentBossLaunchPowerNormalized);
}

void BossFightState::OnBossHitWater() {
  if (hasBossHitWater || hasBossHitIsland) return;
  hasBossHitWater = true;
  SetGravity(kNormalGravity);
}

void BossFightState::OnIslandUnlockCollected() {
  if (!IsActiveAndEnabled()) return;
  LeaveFor<GameWonState>();
}

void BossFightState::OnInterstitialShowStarted() {
  interstitialPending_ = true;
  GetEngine().GetTime().SetTimeScale(0.0f);
}

void BossFightState::OnInterstitialFlowComplete() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onInterstitialFlowComplete.RemoveListener(this,
                                                   &BossFightState::OnInterstitialFlowComplete);
  hadInterstitialFlowBeenCompleted = true;
  interstitialPending_ = false;
  GetEngine().GetTime().SetTimeScale(1.0f);
}

void BossFightState::OnInterstitialOver() {
  // Every completion ends a pause, also after the first one has been counted.
  interstitialPending_ = false;
}

void BossFightState::OnIslandUnlockTimeToUnlock(UnlockIsland*) {
  hasBossHitIsland = true;
}

void BossFightState::OnUnlockIslandHit(UnlockIsland*) {
  // The island's unlock follows a crash for sure; a boss that reaches the
  // water during the pause before it must not end the fight.
  hasBossHitIsland = true;
}

}  // namespace game
