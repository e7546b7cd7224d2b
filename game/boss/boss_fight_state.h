#pragma once
// BossFightState: the phase of the boss fight (a scene singleton, registered
// as "BossFightState"; the bridge state enables it when the player reaches
// its place before the boss, the lost state again after a revive).
//
// A tap (a press of the pointer this frame) punches; once the boss's health
// is 0 a tap kicks. The kick's animation reaches its slow-motion point: the
// time scale drops to playerKickSlowMotionTimeScale, gravity becomes straight
// down x bossFallGravity, and fast taps fill the launch power, which drains in
// real time (the slow motion does not slow the drain). Taps there also order
// the kick again. Past 0.99 the slow motion ends early. At the kick's end
// point the time scale goes back to 1 and the boss is launched with the power
// reached. timeDelayForFinalTap seconds later (onTimeDelayForFinalPunchOver)
// up to two final taps, at least one second apart, push the flying boss.
//
// With the player's hold-to-punch option a finger held down taps by itself:
// every holdPunchFrames frames while punching (and after the kick), every
// holdLaunchFrames frames while the slow motion fills the gauge, counted
// from the last tap, pressed or held. These are the steady rates of a quick
// tapper, so holding plays as tapping at that rate does. With the reduced
// motion option the kick's slow motion runs at reducedMotionSlowMotionTimeScale,
// so it is over sooner.
//
// It leaves for the won state once the boss is in the water and an
// interstitial flow has completed, or when the character of an unlock island
// the boss hit has been collected; for the lost state when the player's
// health reaches 0. Gravity goes back to (0, -9.81, 0) when the boss lands.
//
// An interstitial shown during the fight (onInterstitialShowStarted, raised
// by the ad manager when a game moment such as the kick triggers one) pauses
// the game at time scale 0; until an interstitial flow completes, neither the
// kick's end nor a full launch gauge puts the time scale back to 1, so
// nothing of the fight moves under the ad.
//
// Its listeners are added on every enabling, but never twice, and the two
// exits by event (lost, island collected) act only while it is enabled, so a
// revive during the fight cannot make it leave twice.
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/core/game_events.h"
#include "game/core/scene_singleton.h"

namespace game {

class Character;
class PlayerCharacter;

class BossFightState : public SceneSingleton<BossFightState> {
 public:
  // Gravity while the boss flies is straight down times bossFallGravity;
  // this is what the level runs with otherwise.
  static constexpr float kNormalGravity = -9.81f;
  // A launch power above this ends the slow motion early.
  static constexpr float kFullPower = 0.99f;
  // Seconds between the first and the second final tap.
  static constexpr float kFinalTapInterval = 1.0f;
  static constexpr int kMaxFinalTaps = 2;

  // The launch power, nominally 0..1 (the gauge reads it every frame).
  float CurrentBossLaunchPowerNormalized() const { return currentBossLaunchPowerNormalized; }

  // The fight's progress, as the phases read it.
  bool MustKickNext() const { return mustKickNext; }
  bool SlowMoStarted() const { return slowMoStarted; }
  bool SlowMoDone() const { return slowMoDone; }
  bool HasBossHitWater() const { return hasBossHitWater; }
  bool HasBossHitIsland() const { return hasBossHitIsland; }
  bool HadInterstitialFlowBeenCompleted() const { return hadInterstitialFlowBeenCompleted; }
  // An interstitial has been shown and its flow has not completed yet.
  bool InterstitialPending() const { return interstitialPending_; }
  int FinalTapsDone() const { return hasFinalTapBeenDone; }
  float TimeToFinalTap() const { return timeToFinalTap; }
  // A final tap was accepted less than a second ago.
  bool OpenInterval() const { return openinterval; }

  // --- Authored ---
  int holdPunchFrames = 5;
  int holdLaunchFrames = 2;
  float reducedMotionSlowMotionTimeScale = 0.5f;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;

 private:
  void AddListeners();
  // A press this frame, or (with hold-to-punch) a held finger's due tap.
  bool TapOccurred();
  void FinalTapStep(bool tap);
  void LaunchPowerStep(bool tap);
  template <class Next>
  void LeaveFor();
  engine::Sequence WaitTime();
  void SetGravity(float downward);
  // Back to normal speed, unless an interstitial holds the game paused.
  void RestoreTimeScale();

  void OnCharacterHealthUpdated(Character* character);
  void OnBossHealthUpdated();
  void OnCharacterKickSlowMotionPointReached();
  void OnCharacterKickSlowMotionEndPointReached();
  void OnBossHitWater();
  void OnIslandUnlockCollected();
  void OnInterstitialShowStarted();
  void OnInterstitialFlowComplete();
  void OnInterstitialOver();
  void OnIslandUnlockTimeToUnlock(UnlockIsland* island);
  void OnUnlockIslandHit(UnlockIsland* island);

  bool mustKickNext = false;
  bool slowMoStarted = false;
  bool slowMoDone = false;
  bool hasBossHitWater = false;
  bool hasBossHitIsland = false;
  bool hadInterstitialFlowBeenCompleted = false;
  int hasFinalTapBeenDone = 0;
  float currentBossLaunchPowerNormalized = 0.0f;
  float timeToFinalTap = 0.0f;
  bool openinterval = false;
  engine::SequenceId co = 0;  // 0: not started
  bool interstitialPending_ = false;
  int heldFrames_ = 0;  // frames the finger has been held since its last tap
  engine::Ref<PlayerCharacter> character_;
};

}  // namespace game
