#pragma once
// AnalyticsManager: turns the game's events into the publisher's analytics
// reports (engine/services/publisher_analytics.h): the standard level events
// and design events whose names carry the level number and the phase, with
// durations and counts as values. It measures the time spent on the island,
// on the bridge and in the arena in real (unscaled) seconds, so pauses and
// slow motion do not slow it, counts the food the player ate before the
// bridge and the boss balls that hit the player, and reports failed and
// closed rewarded videos. It only reports; nothing in the game reads it.
//
// What each event reports, in this order (L is the stored current level at
// the moment of the report; design events as name = value):
//
//   island state entered    gameplay started; level started "L"   (the clock restarts)
//   bridge state entered    "Level:L:RunnerSegmentEntered" = 0; "FruitsCollected:Level:L" = food
//                           eaten; "Island:Level:L:Duration" = clock
//   bridge state left       "Bridge:Level:L:Duration" = clock - bridge entry
//   boss fight state left   "Arena:Level:L:Duration" = clock - arena entry
//   boss pushed back        "Level:L:Duration" = clock
//   won state entered       "ProjectileHits:Level:L" = boss balls that hit the player
//   level complete          level completed; "Level:L:TotalDuration" = clock
//   lost state entered      "Fail_combat:Level:L" = 0 once the arena was reached, else
//                           "Fail_projectiles:Level:L" = 0
//   level lost (restart)    level failed
//   in-game screen shown    main menu loaded
//   video show failed       "RV:ShowFailed:<video>" = 0 ("RVNameNotAvailable" without a request)
//   video closed            "RV:Closed:<video>" = 0
//   quit before the bridge  "Level:L:RunnerSegmentNotEntered" = 0 (once play had started)
//
// These names and values are what the publisher's dashboards read: they
// stay as they are, also where a revive enters a phase again (a revive on
// the island reports gameplay started and level started again and restarts
// the clock; one on the bridge reports the bridge's entry again).
//
// One lives per load of the game scene, after the hub, the screen manager,
// the player and the ad manager, whose events it hears from its creation;
// every level starts with zeroed clocks and counts.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/game_events.h"
#include "game/core/scene_singleton.h"
#include "game/services/rv_datum.h"

namespace engine {
class PublisherAnalytics;
}

namespace game {

class AnalyticsManager : public SceneSingleton<AnalyticsManager> {
 public:
  bool HasGameBeenStarted() const { return hasGameBeenStarted; }
  bool WasRunnerSegmentEntered() const { return wasRunnerSegmentEntered; }
  float TimeSinceGameStart() const { return timeSinceGameStart; }
  int NumberOfFoodObjectsEaten() const { return numberOfFoodObjectsEaten; }
  int NumberOfBossBallsToHitPlayer() const { return numberOfBossBallsToHitPlayer; }

  void OnCreate() override;
  void OnUpdate() override;
  void OnApplicationQuit() override;

 private:
  engine::PublisherAnalytics* Service() const;
  // The stored current level, in decimal.
  std::string Level() const;
  void Design(std::string_view name, float value) const;

  void HandleGameStateEntered();
  void HandleRunnerStateEntered();
  void HandleRunnerStateExited();
  void HandleBossFightStateExited();
  void HandleBossPushedBack();
  void HandleGameWonStateEntered();
  void HandleLevelComplete();
  void HandleGameLostStateEntered();
  void HandleGameLost();
  void HandleTransitionComplete(bool toGameScreen);
  void HandleFoodEaten();
  void HandleBossBallHitPlayer();
  void HandleRewardedVideoShowFailed(const RVDatum* datum);
  void HandleRewardedVideoClosed(const RVDatum* datum);

  bool hasGameBeenStarted = false;
  bool wasRunnerSegmentEntered = false;
  float timeSinceGameStart = 0.0f;  // real seconds since play started
  float runnerSectionEnterTime = 0.0f;
  float arenaEnterTime = 0.0f;
  int numberOfFoodObjectsEaten = 0;
  int numberOfBossBallsToHitPlayer = 0;

  bool warnedNoService_ = false;
};

}  // namespace game
