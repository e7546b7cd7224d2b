/*
 * Turns named game events into flags for the level in progress and adds them to the run's totals
 * when the level closes. OnEvent touches no totals, so EndLevel must be called before the next
 * onLevelGenerationStarted clears the flags.
 */
#include "app/run_summary.h"

#include <fmt/format.h>

namespace app {

// Values fill the placeholders by position, so a new field needs the same place in both lists.
std::string RunSummary::ToJson() const {
  return fmt::format(
      "{{\"levels\": {}, \"won\": {}, \"lost\": {}, \"reached_bridge\": {}, \"reached_boss\": {}, "
      "\"coins_banked\": {}, \"level_number\": {}, \"frames\": {}, \"sim_seconds\": {:.3f}, "
      "\"wall_seconds\": {:.3f}, \"characters_bought\": {}, \"foods_bought\": {}, "
      "\"coins_spent\": {}, \"islands_unlocked\": {}}}",
      levels, won, lost, reachedBridge, reachedBoss, coinsBanked, levelNumber, frames, simSeconds,
      wallSeconds, charactersBought, foodsBought, coinsSpent, islandsUnlocked);
}

void LevelTally::OnEvent(const std::string& event) {
  if (event == "onLevelGenerationStarted") {
    inLevel_ = true;
    bridge_ = boss_ = won_ = lost_ = revived_ = islandCollected_ = false;
    ++started_;
  } else if (event == "onRunnerStateEntered") {
    bridge_ = true;
    if (lost_) revived_ = true;
  } else if (event == "onBossFightStarted" || event == "onRunnerStateExited") {
    boss_ = true;
    if (lost_) revived_ = true;
  } else if (event == "onGameStateEntered") {
    if (lost_) revived_ = true;
  } else if (event == "onIslandUnlockCollected") {
    islandCollected_ = true;
  } else if (event == "onGameWonStateEntered") {
    won_ = true;
  } else if (event == "onGameLostStateEntered") {
    lost_ = true;
    // A second loss cancels the earlier revive: lost, revived, lost counts as lost.
    revived_ = false;
  }
}

void LevelTally::EndLevel(RunSummary& summary) {
  // A repeated call adds nothing.
  if (!inLevel_) return;
  inLevel_ = false;
  ++summary.levels;
  if (bridge_) ++summary.reachedBridge;
  if (boss_) ++summary.reachedBoss;
  // A win outranks an earlier loss, so a revived and won level counts once.
  if (won_) {
    ++summary.won;
    if (islandCollected_) ++summary.islandsUnlocked;
  } else if (lost_ && !revived_) {
    ++summary.lost;
  }
}

}  // namespace app
