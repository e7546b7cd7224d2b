#pragma once
// RunSummary: what a run of levels achieved, counted from the game's events,
// printed as the bot's one-line JSON summary.
#include <string>

namespace app {

struct RunSummary {
  int levels = 0;  // levels that ended (won, lost or ended at the arena)
  int won = 0;
  int lost = 0;
  int reachedBridge = 0;
  int reachedBoss = 0;
  long long coinsBanked = 0;
  int levelNumber = 1;
  int frames = 0;
  double simSeconds = 0.0;
  double wallSeconds = 0.0;
  // The bot's shopping (--bot-shop).
  int charactersBought = 0;
  int foodsBought = 0;
  long long coinsSpent = 0;
  // Levels won by collecting an unlock island's character.
  int islandsUnlocked = 0;

  std::string ToJson() const;
};

// Follows the events of one level after another. A level starts with
// onLevelGenerationStarted and ends when the next one starts.
class LevelTally {
 public:
  void OnEvent(const std::string& event);
  // Closes the level in progress (at a reload, or at the end of the run).
  void EndLevel(RunSummary& summary);
  bool InLevel() const { return inLevel_; }
  bool ReachedBridge() const { return bridge_; }
  bool ReachedBoss() const { return boss_; }
  bool Won() const { return won_; }
  bool Lost() const { return lost_ && !revived_; }
  // Levels started so far (the first counts 1).
  int LevelsStarted() const { return started_; }

 private:
  bool inLevel_ = false;
  bool bridge_ = false;
  bool boss_ = false;
  bool won_ = false;
  bool lost_ = false;
  bool revived_ = false;
  bool islandCollected_ = false;
  int started_ = 0;
};

}  // namespace app
