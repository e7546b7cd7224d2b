/*
 * Runs the end of a won level. Camera and screen arrivals each raise a flag, and the second one
 * starts a sequence that either opens the unlock panel or goes straight to the level-end step.
 * ShowCoinMultiplierScreen and CollectCharacterAndShowCoinMultiplierScreen are the two ways into
 * that step; they share levelEndStepTaken_, so the first call shuts out the other. Both end in
 * MultiplierOrNextLevel, which hands over to the multiplier panel or credits the coins and
 * reloads. Scene objects are looked up when needed and tested for null, so the flow can go on
 * without them.
 */
#include "game/ui/game_won_ui_controller.h"

#include <memory>
#include <string>

#include <fmt/format.h>

#include "engine/camera/virtual_camera.h"
#include "engine/core/engine.h"
#include "engine/services/channel_service.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/progression_bookkeeping.h"
#include "game/presentation/camera_manager.h"
#include "game/services/sdk_manager.h"
#include "game/ui/collection_coin_ui.h"
#include "game/ui/end_coins_multiplier_ui.h"
#include "game/ui/shown.h"
#include "game/ui/ui_manager.h"

namespace game {

namespace {

// Asked anew each time, because the level's coins may be multiplied between the first label and
// the final banking. Without a player the level is worth 0.
int LevelCoins() {
  const PlayerCharacter* player = FindPlayerCharacter();
  return player ? player->CoinsCollectedInThisLevel() : 0;
}

}  // namespace

// A freshly installed module has every hook empty, so callers test a hook before invoking it:
// calling an empty std::function throws.
GameWonUIHooks& GameWonUIHooks::Of(engine::Engine& engine) {
  if (auto* hooks = engine.GetModule<GameWonUIHooks>()) return *hooks;
  return engine.SetModule(std::make_shared<GameWonUIHooks>());
}

// With start level 3 and interval 2 the period is 3, so levels 3, 6 and 9 qualify; level 5 gives 2
// % 3 = 2 and does not. An interval of 0 makes the period 1, which takes every level from the
// start level on.
bool ShouldShowEndMultiplierScreen(bool enabled, int startLevel, int interval, int currentLevel) {
  if (!enabled || currentLevel < startLevel) return false;
  // Widened before the arithmetic: a negative start level or an interval of INT_MAX would overflow
  // an int here.
  const long long since = static_cast<long long>(currentLevel) - startLevel;
  const long long period = static_cast<long long>(interval) + 1;
  // A period of 0 has only one multiple: the start level itself.
  if (period == 0) return since == 0;
  return since % period == 0;
}

bool ShouldShowEndMultiplierScreen(const GameSettings& settings, int currentLevel) {
  return ShouldShowEndMultiplierScreen(settings.EndMultiplierScreenEnabled(),
                                       settings.EndMultiplierScreenStartLevel(),
                                       settings.EndMultiplierScreenLevelInterval(), currentLevel);
}

namespace {

// No channel counts as not playing, so ShowMultiplierAfterInterstitial cannot wait forever on a
// service that is gone.
bool LevelWinInterstitialPlaying() {
  const engine::ChannelService* channel = SDKManager::Channel();
  return channel && channel->IsShowing(channel_names::kLevelWin);
}

// Asked twice per level: WonSequence picks its wait by it and MultiplierOrNextLevel its branch.
// Missing settings or save data mean no multiplier, which leads to the next level.
bool MultiplierScreenDue() {
  const GameSettings* settings = CurrentGameSettings();
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  return settings && save && ShouldShowEndMultiplierScreen(*settings, save->CurrentLevel());
}

}  // namespace

// None of these is marked required, so the methods that dereference one test Get() first.
void GameWonUIController::Fields(engine::FieldVisitor& v) {
  v("rareCharacterUnlockUI", rareCharacterUnlockUI);
  v("showCoinMultiplierScreenButton", showCoinMultiplierScreenButton);
  v("endCoinsMultiplierUI", endCoinsMultiplierUI);
  v("totalCoinsUI", totalCoinsUI);
  v("characterCollectButtonsUI", characterCollectButtonsUI);
  v("currentCoinsTexts", currentCoinsTexts);
  v("showAdBtn", showAdBtn);
}

// ---------------------------------------------------------------- lifecycle

void GameWonUIController::OnCreate() {
  // Hiding comes before the arrival checks at the end of this method, since those may already
  // start the flow that shows some of these again.
  SetShown(rareCharacterUnlockUI, false);
  SetShown(showCoinMultiplierScreenButton, false);
  SetShown(showAdBtn, false);
  SetShown(endCoinsMultiplierUI, false);
  SetShown(characterCollectButtonsUI, false);

  engine::Engine& engine = GetEngine();
  const GameWonUIHooks& hooks = GameWonUIHooks::Of(engine);
  // ShowRareUnlockPanel tests the same two things. If no listener could be added here, nobody
  // would report the panel's completion, so that method completes the step itself.
  if (engine::GameObject* panel = rareCharacterUnlockUI.Get();
      panel && hooks.addUnlockLogicCompleteListener)
    hooks.addUnlockLogicCompleteListener(*panel, *this, [this] { HandleUnlockLogicComplete(); });
  if (engine::Button* button = showCoinMultiplierScreenButton.Get())
    button->onClick.AddListener(this, &GameWonUIController::HandleContinuePressed);
  // The show-ad button goes on the same way, so it is never a dead button.
  if (engine::GameObject* showAd = showAdBtn.Get())
    if (auto* button = showAd->GetComponent<engine::Button>())
      button->onClick.AddListener(this, &GameWonUIController::HandleContinuePressed);
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onPlayerCoinsUpdated.AddListener(this, &GameWonUIController::HandlePlayerCoinsUpdated);
  // Called by hand because the event only reports later changes; the total would otherwise keep
  // its authored text until then.
  HandlePlayerCoinsUpdated();
  // The screen slides in showing the level's coins, not its authored "+0".
  WriteLevelCoins(LevelCoins());
  if (EndCoinsMultiplierUI* multiplier = endCoinsMultiplierUI.Get())
    multiplier->onRVRewarded.AddListener(this, &GameWonUIController::HandleRVRewarded);

  // The screen may be made only as its switch begins, and the camera's blend
  // may be over by then: an arrival that already happened counts now.
  if (CameraManager* cameras = CameraManager::SceneInstance()) {
    // Listening starts before the current state is examined. Should both report the same arrival,
    // the flag in CountCameraArrival swallows the second.
    cameras->onTransitionComplete.AddListener(this,
                                              &GameWonUIController::HandleCameraTransitionComplete);
    engine::VirtualCamera* won = cameras->CameraData().Won();
    if (!won) {
      engine.GetLog().Warning("GameWonUIController: no won camera; the screen waits for no camera");
      // Waiting would never end here: HandleCameraTransitionComplete needs a non-null camera equal
      // to Won().
      CountCameraArrival();
    } else if (!cameras->IsTransitioning() && cameras->CurrentlyActiveCamera() == won) {
      CountCameraArrival();
    }
  } else {
    engine.GetLog().Warning(
        "GameWonUIController: no CameraManager; the screen waits for no camera");
    CountCameraArrival();
  }
  // The same pattern as for the camera: listen, then catch up with a switch that is already over,
  // or stop waiting when there is no manager.
  if (UIManager* ui = UIManager::SceneInstance()) {
    ui->onTransitionComplete.AddListener(this,
                                         &GameWonUIController::HandleScreenTransitionComplete);
    if (ui->IsShowing(ScreenType::GameWon)) CountScreenArrival();
  } else {
    engine.GetLog().Warning("GameWonUIController: no UIManager; the screen waits for no switch");
    CountScreenArrival();
  }
}

void GameWonUIController::OnEnable() {
  SetShown(showAdBtn, true);
  SDKManager::ShowNative();
}

void GameWonUIController::OnDisable() {
  SDKManager::CloseBanner();
  SDKManager::CloseNative();
}

void GameWonUIController::OnDestroy() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onPlayerCoinsUpdated.RemoveListener(this, &GameWonUIController::HandlePlayerCoinsUpdated);
}

// ---------------------------------------------------------------- arrival

void GameWonUIController::HandleCameraTransitionComplete(engine::VirtualCamera* camera) {
  CameraManager* cameras = CameraManager::SceneInstance();
  // The null test on the camera matters: a null argument would equal a missing won camera and pass
  // as an arrival.
  if (!camera || !cameras || camera != cameras->CameraData().Won()) return;
  CountCameraArrival();
}

void GameWonUIController::HandleScreenTransitionComplete(ScreenType type) {
  if (type == ScreenType::GameWon) CountScreenArrival();
}

// Reached from OnCreate and from the event, in either order with the screen's arrival; only the
// first call has an effect.
void GameWonUIController::CountCameraArrival() {
  if (cameraTransitionComplete) return;
  cameraTransitionComplete = true;
  StartWonSequenceWhenBothArrived();
}

void GameWonUIController::CountScreenArrival() {
  if (uiTransitionComplete) return;
  uiTransitionComplete = true;
  StartWonSequenceWhenBothArrived();
}

void GameWonUIController::StartWonSequenceWhenBothArrived() {
  if (!cameraTransitionComplete || !uiTransitionComplete || wonSequenceStarted_) return;
  // Raised before the start and left up even if StartSequence returns 0, so the sequence is
  // attempted once.
  wonSequenceStarted_ = true;
  if (StartSequence(WonSequence()) == 0)
    GetEngine().GetLog().Error(
        "GameWonUIController: the won screen is hidden; its flow cannot run");
}

// ---------------------------------------------------------------- the flow

bool GameWonUIController::AllProgressionUnlocksDone() const {
  const GameSettings* settings = CurrentGameSettings();
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  // Without settings or save there is nothing left to unlock.
  if (!settings || !save) return true;
  return AreAllProgressionUnlocksDone(*settings, *save, &GetEngine().GetLog());
}

engine::Sequence GameWonUIController::WonSequence() {
  // By now the won state has multiplied the level's coins by the block.
  WriteLevelCoins(LevelCoins());
  const GameSettings* settings = CurrentGameSettings();
  const float beforeUnlockUI = settings ? settings->WaitTimeBeforeRareCharacterUnlockUI() : 0.0f;
  // With nothing left to unlock the flow continues without a press. Its wait depends on what
  // follows: beforeUnlockUI ahead of the multiplier panel, noMultiplierWait ahead of the next
  // level. Without settings both waits are 0 and this branch is taken.
  if (AllProgressionUnlocksDone()) {
    const float noMultiplierWait =
        settings ? settings->GameWonScreenWaitTimeForAllCharsUnlockedNoMultiplier() : 0.0f;
    co_await engine::Seconds(MultiplierScreenDue() ? beforeUnlockUI : noMultiplierWait);
    ShowCoinMultiplierScreen(false);
    co_return;
  }
  co_await engine::Seconds(beforeUnlockUI);
  ShowRareUnlockPanel();
}

void GameWonUIController::ShowRareUnlockPanel() {
  engine::GameObject* panel = rareCharacterUnlockUI.Get();
  if (!panel || !GameWonUIHooks::Of(GetEngine()).addUnlockLogicCompleteListener) {
    // No unlock panel in this build: its logic is over at once.
    HandleUnlockLogicComplete();
    return;
  }
  // From here the panel drives the flow; its completion event leads to HandleUnlockLogicComplete.
  panel->SetActive(true);
}

void GameWonUIController::SetContinueInteractable(bool interactable) {
  // Overrides the request instead of returning, so a late call also locks buttons that the collect
  // path left enabled.
  if (levelEndStepTaken_) interactable = false;
  if (engine::Button* button = showCoinMultiplierScreenButton.Get())
    button->interactable = interactable;
  if (engine::GameObject* showAd = showAdBtn.Get())
    if (auto* button = showAd->GetComponent<engine::Button>()) button->interactable = interactable;
}

void GameWonUIController::HandleUnlockLogicComplete() {
  // The panel completes again after each progress video: check again while
  // nothing was unlocked here and the level-end step is still to come.
  if (unlockHappend || levelEndStepTaken_) return;
  const GameWonUIHooks& hooks = GameWonUIHooks::Of(GetEngine());
  SaveDataManager* save = SaveDataManager::SceneInstance();
  const std::optional<int> unlockLevel =
      hooks.nextProgressionUnlockLevel ? hooks.nextProgressionUnlockLevel() : std::nullopt;
  // Reaching the level exactly is enough: with the next unlock at 10, a CurrenSkintLevel of 9
  // brings back the continue button and 10 offers the character. This is not the CurrentLevel that
  // decides the multiplier screen.
  if (save && unlockLevel && !AllProgressionUnlocksDone() &&
      save->CurrenSkintLevel() >= *unlockLevel) {
    SetShown(characterCollectButtonsUI, true);
    SetShown(showCoinMultiplierScreenButton, false);
    SetShown(showAdBtn, false);
    if (engine::GameObject* panel = rareCharacterUnlockUI.Get(); panel && hooks.spawn3DRenderer)
      hooks.spawn3DRenderer(*panel);
    // Records that an unlock was offered, not that it was made. ShowCoinMultiplierScreen uses it
    // to settle an offer the player passed by.
    unlockHappend = true;
    GetEngine().GetLog().Info("解锁新皮肤，重置参数标志位打开");
    save->SetIsNeedSetSkintLevel(1);
    SDKManager::CloseNative();
    return;
  }
  SetShown(showCoinMultiplierScreenButton, true);
  SetShown(showAdBtn, true);
}

void GameWonUIController::HandleContinuePressed() {
  // Both buttons are locked whichever one was pressed, since either leads to the same step.
  if (engine::Button* button = showCoinMultiplierScreenButton.Get()) button->interactable = false;
  if (engine::GameObject* showAd = showAdBtn.Get())
    if (auto* button = showAd->GetComponent<engine::Button>()) button->interactable = false;
  ShowCoinMultiplierScreen(false);
}

void GameWonUIController::ShowCoinMultiplierScreen(bool shouldUnlock) {
  if (levelEndStepTaken_) return;
  // Raised before the ad, the hooks and the events, so a call made from inside one of them returns
  // at once.
  levelEndStepTaken_ = true;
  SetShown(showAdBtn, false);
  SDKManager::ShowInterstitial(channel_names::kLevelWin);
  if (unlockHappend) {
    const GameWonUIHooks& hooks = GameWonUIHooks::Of(GetEngine());
    const GameSettings* settings = CurrentGameSettings();
    SaveDataManager* save = SaveDataManager::SceneInstance();
    // An offered unlock is granted, without being selected, if the caller or the settings say so.
    // Otherwise only the character's ID is stored, and only when the hook returns one.
    if (shouldUnlock || (settings && settings->ProgressionUnlockAlways())) {
      if (hooks.unlockNextProgression) hooks.unlockNextProgression(/*select=*/false);
      if (save) save->SetLastProgressionUnlockLevel(save->CurrentLevel());
    } else if (hooks.nextProgressionUnlockCharacterID) {
      if (std::optional<int> id = hooks.nextProgressionUnlockCharacterID(); id && save)
        save->SetUnlockCharacterStartID(*id);
    }
  }
  MultiplierOrNextLevel();
}

void GameWonUIController::CollectCharacterAndShowCoinMultiplierScreen() {
  if (levelEndStepTaken_) return;
  levelEndStepTaken_ = true;
  // Asked before unlocking, as the unlock may change the answer. The event goes out last, so its
  // listeners find the unlock and its level already recorded.
  if (!AllProgressionUnlocksDone()) {
    if (auto& unlock = GameWonUIHooks::Of(GetEngine()).unlockNextProgression)
      unlock(/*select=*/true);
    if (SaveDataManager* save = SaveDataManager::SceneInstance())
      save->SetLastProgressionUnlockLevel(save->CurrentLevel());
    if (GameEvents* hub = GameEvents::SceneInstance())
      hub->onNewCharacterCollectedInUnlockScreen.Invoke();
  }
  SDKManager::ShowInterstitial(channel_names::kLevelWin);
  MultiplierOrNextLevel();
}

// Callers raise levelEndStepTaken_ and request the interstitial first; this method does not guard
// against a second run, and it looks at whether that ad is playing.
void GameWonUIController::MultiplierOrNextLevel() {
  engine::Log& log = GetEngine().GetLog();
  GameEvents* hub = GameEvents::SceneInstance();
  if (MultiplierScreenDue()) {
    if (EndCoinsMultiplierUI* multiplier = endCoinsMultiplierUI.Get()) {
      SetShown(showCoinMultiplierScreenButton, false);
      SetShown(showAdBtn, false);
      SetShown(rareCharacterUnlockUI, false);
      // The unlock was collected (or declined) on the way here.
      SetShown(characterCollectButtonsUI, false);
      // The native ad sits where the card's blocks are: it waits while the
      // card is up.
      SDKManager::CloseNative();
      // The interstitial asked for on the way here plays first; the card
      // comes up once it has closed, so the player sees its hand sweep and
      // its decline button's wait from their start.
      if (LevelWinInterstitialPlaying() && StartSequence(ShowMultiplierAfterInterstitial()) != 0)
        return;
      // Reached when no interstitial is playing, or when the waiting sequence could not start, so
      // the panel appears either way.
      ShowMultiplierPanel(*multiplier);
      return;
    }
    log.Error(
        "GameWonUIController: no coin multiplier panel; the level's coins are banked as they are");
  }
  // The order counts: the coins are read from this level's player, so they are credited before the
  // reload is asked for.
  if (hub) hub->onLevelComplete.Invoke();
  CreditCollectedCoins(LevelCoins(), /*levelCoins=*/false);
  GetEngine().GetTime().SetTimeScale(0.0f);
  if (LevelManager* levels = LevelManager::SceneInstance()) {
    levels->ReloadLevel(true);
  } else {
    log.Error("GameWonUIController: no LevelManager; the next level never loads");
  }
}

engine::Sequence GameWonUIController::ShowMultiplierAfterInterstitial() {
  // The panel is looked up again after the wait rather than carried across it, because it may be
  // gone by the time the ad closes.
  co_await engine::Until([] { return !LevelWinInterstitialPlaying(); });
  if (EndCoinsMultiplierUI* multiplier = endCoinsMultiplierUI.Get())
    ShowMultiplierPanel(*multiplier);
}

void GameWonUIController::ShowMultiplierPanel(EndCoinsMultiplierUI& multiplier) {
  // Activated before the event, so listeners find the panel already up.
  multiplier.Owner().SetActive(true);
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onEndCoinMultiplierScreenShown.Invoke();
}

// ---------------------------------------------------------------- labels

void GameWonUIController::HandlePlayerCoinsUpdated() {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  if (engine::Text* text = totalCoinsUI.Get(); text && save)
    text->text = std::to_string(save->NumberOfPlayerCoins());
}

// The rewarded amount replaces the label's number and is not added to it; nothing is banked here.
void GameWonUIController::HandleRVRewarded(int coins) {
  WriteLevelCoins(coins);
}

void GameWonUIController::WriteLevelCoins(int coins) {
  // Formatted once for all labels: 25 reads "+25" and 0 reads "+0".
  const std::string label = fmt::format("+{}", coins);
  for (const engine::Ref<engine::Text>& ref : currentCoinsTexts)
    if (engine::Text* text = ref.Get()) text->text = label;
}

}  // namespace game
