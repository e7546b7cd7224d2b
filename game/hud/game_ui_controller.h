#pragma once
// GameUIController: the in-game HUD. It shows the level number, the player's
// coins (total and "+N" of this level), the steering stick, the player's
// health bar with the character's name, the hints (main menu, bridge run,
// final tap), and it decides in each phase of a level which of the screen's
// panels show: the main menu with its settings and shops, the trial offer,
// the offline earnings panel, the island collect panel, the boss fight panel.
//
//   level start   main menu, settings, total coins
//   first touch   stick, health bar (the menu goes; every third level the
//                 trial offer opens when its video is ready)
//   bridge        no stick; the bridge hint for runnerSectionTutorialShowTime
//   boss fight    the fight panel; no coins, no health bar
//   kick's end    no fight panel
//
// The trial of a character lasts one level. At every level start the player's
// own character (TrialCharacterID) comes back once and TrialCharacterID is
// written -1; on quit the same. A character the player picks during the trial
// level (a purchase, a collect) ends the trial at once, so it stays.
//
// The final-tap hint never comes back once the boss has hit an island or the
// water, so the island's reveal and the level's end play without it.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/text.h"
#include "game/ui/ticking_counter.h"

namespace engine {
class ComponentRegistry;
class Random;
}  // namespace engine

namespace game {

class BossFightUI;
class IslandUnlockCollectPanel;
class SaveDataManager;
class TrialSkinUI;
class UnlockIsland;

// The start of the trial roll's log line (logged as an error, followed by the
// character's ID). The headless run does not count it towards its exit status.
inline constexpr std::string_view kTrialRollLogLine =
    "hud: 当前关卡是3的倍数，开启随机体验，随机到的皮肤下标:";

// The trial roll: a random character of `skinArray` that the game knows
// (`known`) and the player has not unlocked, or -1 when there is none.
// Every candidate is equally likely.
template <class Known, class Unlocked>
int RollTrialCharacter(const std::vector<int>& skinArray, Known known, Unlocked unlocked,
                       engine::Random& random);

class GameUIController : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::Text> currentLevelText;
  std::string levelPrefix = "LEVEL ";
  std::string levelPrefixKey;  // optional: the prefix in the player's language
  engine::Ref<engine::Text> playerCoinsText;
  engine::Ref<engine::Text> playerLevelCoinsText;
  engine::Ref<engine::GameObject> analogStick;
  engine::Ref<engine::GameObject> mainMenuTutorial;
  engine::Ref<engine::GameObject> runnerSectionTutorial;
  engine::Ref<engine::GameObject> characterSelectionScreenController;
  engine::Ref<engine::GameObject> settingsUI;
  engine::Ref<BossFightUI> bossFightUI;
  engine::Ref<engine::GameObject> playerHealthUI;
  engine::Ref<engine::Text> playerCharacterNameText;
  engine::Ref<engine::GameObject> mainMenuUI;
  engine::Ref<TrialSkinUI> trialSkinUI;
  engine::Ref<engine::GameObject> offlineEarningsUI;
  engine::Ref<engine::GameObject> totalCoinsUI;
  engine::Ref<engine::GameObject> levelCoinsUI;
  engine::Ref<engine::GameObject> finalTapTutorial;
  engine::Ref<engine::GameObject> gameTutorial;
  engine::Ref<IslandUnlockCollectPanel> collectIslandCharacterPanel;
  std::vector<int> skinArray{1, 2, 3, 4, 5, 6, 7, 8, 100, 101, 102, 103, 200, 201};
  float tickTime = 0.6f;  // seconds for a coin counter to climb to a new value

  const TickingCounter& Coins() const { return coins_; }
  const TickingCounter& LevelCoins() const { return levelCoins_; }
  bool FinalTapHintBlocked() const { return finalTapBlocked_; }

  void Fields(engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  void Subscribe(bool on);
  void HandleFirstTouch();
  void HandleRunnerStateEntered();
  void HandleBossFightStarted();
  void HandlePlayerCoinsUpdated();
  void HandlePlayerLevelCoinsUpdated();
  void HandleSlowMotionEndPointReached();
  void HandleOfflineEarningsFlowComplete();
  void HandleTimeToShowIslandUnlockUI();
  void HandleTimeDelayForFinalPunchOver();
  void HideFinalTapHint();
  void HideFinalTapHintForGood();
  void HandleIslandHit(UnlockIsland* island);
  void HandleIslandTimeToUnlock(UnlockIsland* island);
  void HandleCharacterChanged();
  void ShowLevel();
  void ShowCharacterName();
  void ShowCoins();
  void ShowLevelCoins();
  void RollTrial();
  // Puts the player's own character back after a trial; `why` is the log line.
  void EndTrial(std::string_view why);
  engine::Sequence RunnerSectionTutorialSequence();

  TickingCounter coins_;
  TickingCounter levelCoins_;
  bool subscribed_ = false;
  bool runnerEntered_ = false;
  bool finalTapBlocked_ = false;
};

void RegisterHudComponents(engine::ComponentRegistry& registry);

// --- RollTrialCharacter ---

}  // namespace game

#include "engine/base/random.h"

namespace game {

template <class Known, class Unlocked>
int RollTrialCharacter(const std::vector<int>& skinArray, Known known, Unlocked unlocked,
                       engine::Random& random) {
  std::vector<int> candidates;
  for (int id : skinArray)
    if (known(id) && !unlocked(id)) candidates.push_back(id);
  if (candidates.empty()) return -1;
  return candidates[static_cast<std::size_t>(random.Range(0, static_cast<int>(candidates.size())))];
}

}  // namespace game
