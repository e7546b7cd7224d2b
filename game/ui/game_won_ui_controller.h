#pragma once
// GameWonUIController: the won screen's flow, once per level. It waits for
// both the won screen and the won camera to have arrived, then (after a
// short wait) either shows the progress towards the next unlockable
// character (the rare-unlock panel) or goes on at once. From there it shows
// the coin multiplier panel on the levels that have one, which ends the
// level itself; otherwise it banks the level's coins and loads the next
// level.
//
// The level-end step runs once per scene: the continue button stops taking
// presses at its first, and a second request to continue or collect is
// ignored, so the coins are banked and the level raised exactly once.
//
// The rare-unlock panel, the character collect buttons and the queries about
// the next progression unlock belong to the meta game; they come through
// GameWonUIHooks, and with a hook empty that part is left out (no panel: the
// unlock step completes at once; no next unlock: nothing is unlocked here).
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/ui/screen_data.h"

namespace engine {
class Engine;
class VirtualCamera;
}  // namespace engine

namespace game {

class EndCoinsMultiplierUI;
class GameSettings;

// What the won screen asks of the meta game (the unlock panel, the collect
// buttons and the progression rules), an engine module each fills in.
struct GameWonUIHooks {
  // Adds `handler` to the rare-unlock panel's onUnlockLogicComplete, owned by `listener`.
  std::function<void(engine::GameObject& panel, engine::Component& listener,
                     std::function<void()> handler)>
      addUnlockLogicCompleteListener;
  // The panel shows the 3D model of the character to be unlocked.
  std::function<void(engine::GameObject& panel)> spawn3DRenderer;
  // The level at which the next progression unlock is reached; nothing when
  // there is none.
  std::function<std::optional<int>()> nextProgressionUnlockLevel;
  // Marks the next progression unlock unlocked; with `select` it also becomes
  // the player's current character or food.
  std::function<void(bool select)> unlockNextProgression;
  // The character ID of the next progression unlock when it unlocks a character.
  std::function<std::optional<int>()> nextProgressionUnlockCharacterID;

  // The engine's hooks, installed empty on first use.
  static GameWonUIHooks& Of(engine::Engine& engine);
};

class GameWonUIController : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::GameObject> rareCharacterUnlockUI;
  // Continues to the coin multiplier (or the next level).
  engine::Ref<engine::Button> showCoinMultiplierScreenButton;
  engine::Ref<EndCoinsMultiplierUI> endCoinsMultiplierUI;
  engine::Ref<engine::Text> totalCoinsUI;
  engine::Ref<engine::GameObject> characterCollectButtonsUI;
  // Show the level's coins as "+N".
  std::vector<engine::Ref<engine::Text>> currentCoinsTexts;
  // Shown and hidden with the flow; when it carries a Button, pressing it
  // goes on as the continue button does.
  engine::Ref<engine::GameObject> showAdBtn;

  // Continues from the rare-unlock panel (the continue button's action with
  // false). Runs once per scene; later calls are ignored.
  void ShowCoinMultiplierScreen(bool shouldUnlock);
  // The collect buttons call this once the character was paid for.
  void CollectCharacterAndShowCoinMultiplierScreen();

  bool CameraTransitionComplete() const { return cameraTransitionComplete; }
  bool UITransitionComplete() const { return uiTransitionComplete; }
  bool WonSequenceStarted() const { return wonSequenceStarted_; }
  bool UnlockHappend() const { return unlockHappend; }
  // Whether the level-end step (multiplier or next level) has been taken.
  bool LevelEndStepTaken() const { return levelEndStepTaken_; }
  // The unlock panel locks continue and show-ad while its bar fills; once the
  // level-end step is taken they stay locked.
  void SetContinueInteractable(bool interactable);

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void HandleCameraTransitionComplete(engine::VirtualCamera* camera);
  void HandleScreenTransitionComplete(ScreenType type);
  void HandlePlayerCoinsUpdated();
  void HandleRVRewarded(int coins);
  void HandleContinuePressed();
  void HandleUnlockLogicComplete();
  void CountCameraArrival();
  void CountScreenArrival();
  void StartWonSequenceWhenBothArrived();
  engine::Sequence WonSequence();
  void ShowRareUnlockPanel();
  void WriteLevelCoins(int coins);
  void MultiplierOrNextLevel();
  engine::Sequence ShowMultiplierAfterInterstitial();
  void ShowMultiplierPanel(EndCoinsMultiplierUI& multiplier);
  bool AllProgressionUnlocksDone() const;

  bool cameraTransitionComplete = false;
  bool uiTransitionComplete = false;
  bool unlockHappend = false;
  bool wonSequenceStarted_ = false;
  bool levelEndStepTaken_ = false;
};

// Whether this level's won screen shows the coin multiplier: the screen is
// enabled, the level is at least the start level, and the levels since the
// start level are a multiple of (interval + 1). With an interval of -1 only
// the start level itself counts.
bool ShouldShowEndMultiplierScreen(const GameSettings& settings, int currentLevel);
bool ShouldShowEndMultiplierScreen(bool enabled, int startLevel, int interval, int currentLevel);

}  // namespace game
