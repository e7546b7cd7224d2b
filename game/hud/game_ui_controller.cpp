/*
 * Runs the level's HUD as a set of panel switches driven by the scene's event hub. OnStart puts
 * the panels into their opening state, the handlers move them on, and OnUpdate advances the two
 * coin counters, whose targets are all that the coin events set. The state of a trial is kept in
 * the save data, so OnStart, RollTrial, HandleCharacterChanged and EndTrial work together through
 * TrialCharacterID and RandomUseCharacterID, with -1 for none. Subscribe adds the listeners and
 * takes them off again, except that the runner listener removes itself on first use.
 */
#include "game/hud/game_ui_controller.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "game/character/character_levels_data.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/fight_ui/boss_fight_ui.h"
#include "game/flow/level_manager.h"
#include "game/hud/health_bars.h"
#include "game/island/unlock_island.h"
#include "game/meta/progression_rules.h"
#include "game/meta/trial_skin_ui.h"
#include "game/services/sdk_manager.h"
#include "game/ui/localization_manager.h"
#include "game/ui/offline_earnings_ui.h"
#include "game/ui/shown.h"

namespace game {

namespace {

// Null entries and dummies are passed over, so an ID that only a dummy carries counts as unknown.
// RollTrial uses this to filter its candidates, EndTrial to refuse an ID that has no real
// character behind it.
bool KnownCharacter(const GameSettings& settings, int id) {
  for (const CharacterLevelsData* character : AllCharacters(settings))
    if (character && !character->IsDummy() && character->CharacterID() == id) return true;
  return false;
}

}  // namespace

void GameUIController::Fields(engine::FieldVisitor& v) {
  v("currentLevelText", currentLevelText);
  v("levelPrefix", levelPrefix);
  v("levelPrefixKey", levelPrefixKey);
  v("playerCoinsText", playerCoinsText);
  v("playerLevelCoinsText", playerLevelCoinsText);
  v("analogStick", analogStick);
  v("mainMenuTutorial", mainMenuTutorial);
  v("runnerSectionTutorial", runnerSectionTutorial);
  v("characterSelectionScreenController", characterSelectionScreenController);
  v("settingsUI", settingsUI);
  v("bossFightUI", bossFightUI);
  v("playerHealthUI", playerHealthUI);
  v("playerCharacterNameText", playerCharacterNameText);
  v("mainMenuUI", mainMenuUI);
  v("trialSkinUI", trialSkinUI);
  v("offlineEarningsUI", offlineEarningsUI);
  v("totalCoinsUI", totalCoinsUI);
  v("levelCoinsUI", levelCoinsUI);
  v("finalTapTutorial", finalTapTutorial);
  v("gameTutorial", gameTutorial);
  v("collectIslandCharacterPanel", collectIslandCharacterPanel);
  v("skinArray", skinArray);
  v("tickTime", tickTime);
}

void GameUIController::OnStart() {
  SaveDataManager* save = SaveDataManager::SceneInstance();
  // A panel left open by a reload (the trial's) must not hold the character still.
  if (save) save->SetForbidMove(false);
  ShowLevel();
  // Listening starts before EndTrial below, so HandleCharacterChanged can already be called while
  // the trial is being undone. EndTrial clears TrialCharacterID first for that reason.
  Subscribe(true);
  SetShown(runnerSectionTutorial, false);
  if (auto* panel = collectIslandCharacterPanel.Get()) SetShown(panel->panel, false);
  SetShown(characterSelectionScreenController, false);
  SetShown(settingsUI, true);
  if (BossFightUI* fight = bossFightUI.Get()) fight->SetPanelShown(false);
  SetShown(mainMenuUI, true);
  SetShown(mainMenuTutorial, true);
  SetShown(playerHealthUI, false);
  SetShown(levelCoinsUI, false);
  SetShown(totalCoinsUI, true);
  SetShown(finalTapTutorial, false);
  SetShown(analogStick, false);
  SetShown(trialSkinUI, false);
  // ShowCoins prints the counter's shown value straight after this, so the saved balance goes in
  // through Set instead of the target that the coin handlers write. Without save data the count
  // starts at 0.
  coins_.Set(save ? save->NumberOfPlayerCoins() : 0);
  ShowCoins();
  // Offline earnings: measured once here, the panel pays exactly what was measured.
  const std::optional<int> offlineMinutes = CheckOfflineEarnings(GetEngine());
  engine::GameObject* offlinePanel = offlineEarningsUI.Get();
  OfflineEarningsUI* offline =
      offlinePanel ? offlinePanel->GetComponent<OfflineEarningsUI>() : nullptr;
  // The panel stays only when there are minutes to pay, the component is found and Open accepts
  // them. The order of the tests matters: offlineMinutes is dereferenced only once it is known to
  // hold a value.
  if (!(offlineMinutes && offline && offline->Open(*offlineMinutes)))
    SetShown(offlineEarningsUI, false);
  levelCoins_.Set(0);
  ShowLevelCoins();
  // A value other than -1 means the previous level, or a run that ended without OnApplicationQuit,
  // left a trial open.
  if (save && save->TrialCharacterID() != -1) EndTrial("hud: 皮肤试用结束，恢复皮肤");
  // ShowLevel has written a name already, but before EndTrial could change the character, so the
  // name is written again.
  ShowCharacterName();
}

// Calls that ask for the present state do nothing. Without a hub the method returns before
// subscribed_ changes, so a later call can still do the work.
void GameUIController::Subscribe(bool on) {
  GameEvents* hub = GameEvents::SceneInstance();
  GameSessionEvents* session = GameSessionEvents::SceneInstance();
  if (on == subscribed_ || !hub) return;
  subscribed_ = on;
  // One list of wire calls serves both directions, so a listener added here is also removed here.
  // A new event needs only one more line below.
  auto wire = [on, this](auto& event, auto handler) {
    if (on) {
      event.AddListener(this, handler);
    } else {
      event.RemoveListener(this, handler);
    }
  };
  wire(hub->onMainMenuFirstTouchReceived, &GameUIController::HandleFirstTouch);
  // Once the bridge run has begun, HandleRunnerStateEntered has removed this listener itself, and
  // there is nothing left to take off.
  if (!runnerEntered_) wire(hub->onRunnerStateEntered, &GameUIController::HandleRunnerStateEntered);
  wire(hub->onBossFightStarted, &GameUIController::HandleBossFightStarted);
  wire(hub->onPlayerCoinsUpdated, &GameUIController::HandlePlayerCoinsUpdated);
  wire(hub->onPlayerLevelCoinsUpdated, &GameUIController::HandlePlayerLevelCoinsUpdated);
  wire(hub->onCharacterKickSlowMotionEndPointReached,
       &GameUIController::HandleSlowMotionEndPointReached);
  wire(hub->onOfflineEarningsFlowComplete, &GameUIController::HandleOfflineEarningsFlowComplete);
  wire(hub->onTimeToShowIslandUnlockUI, &GameUIController::HandleTimeToShowIslandUnlockUI);
  wire(hub->onTimeDelayForFinalPunchOver, &GameUIController::HandleTimeDelayForFinalPunchOver);
  wire(hub->onBossFinalTapReceived, &GameUIController::HideFinalTapHint);
  wire(hub->onBossHitWater, &GameUIController::HideFinalTapHintForGood);
  wire(hub->onUnlockIslandHit, &GameUIController::HandleIslandHit);
  wire(hub->onIslandUnlockTimeToUnlock, &GameUIController::HandleIslandTimeToUnlock);
  wire(hub->onCharacterChanged, &GameUIController::HandleCharacterChanged);
  // ShowLevel also rewrites the character's name, so one listener refreshes both texts when the
  // language changes.
  if (session) wire(session->onLanguageTextUpdate, &GameUIController::ShowLevel);
}

void GameUIController::OnUpdate() {
  // Unscaled time keeps the counters climbing at their normal pace while the game's time scale is
  // lowered.
  const float dt = GetEngine().GetTime().unscaledDeltaTime;
  // The text is rebuilt only in frames where Advance returns true.
  if (coins_.Advance(dt, tickTime)) ShowCoins();
  if (levelCoins_.Advance(dt, tickTime)) ShowLevelCoins();
}

void GameUIController::OnDestroy() {
  Subscribe(false);
}

// Undoes the trial as OnStart does, so the saved current character is the player's own. Whichever
// of the two runs first writes -1, and the other then finds nothing to undo.
void GameUIController::OnApplicationQuit() {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  if (save && save->TrialCharacterID() != -1) EndTrial("hud: 退出游戏，皮肤试用结束，恢复皮肤");
}

// TrialCharacterID holds the character to go back to, not the one on trial. With 2 as the player's
// own and 101 on trial, it reads 2: it is copied to `own`, the field becomes -1, and 2 becomes the
// current character again.
void GameUIController::EndTrial(std::string_view why) {
  SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!save) return;
  const int own = save->TrialCharacterID();
  GetEngine().GetLog().Info(why);
  // -1 first: the character change below must not be taken for a pick of the player's.
  save->SetTrialCharacterID(-1);
  // The ID is checked only when settings are available; without them it is put back unchecked. An
  // unknown ID leaves the current character in place, but the trial is over all the same, since -1
  // is already written.
  const GameSettings* settings = CurrentGameSettings();
  if (settings && !KnownCharacter(*settings, own)) {
    GetEngine().GetLog().Warning(
        fmt::format("hud: the trial's own character {} is unknown; the current one stays", own));
    return;
  }
  save->SetCurrentCharacterID(own);
}

void GameUIController::HandleCharacterChanged() {
  // During a trial level a character the player picks (bought, collected, a
  // free one from the shop) ends the trial: it is not taken back at the next start.
  SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!save || save->TrialCharacterID() == -1) return;
  const int current = save->CurrentCharacterID();
  // The switch to the trial character itself also arrives here and must not end the trial. It is
  // recognised by being the rolled character while still locked. If 101 was rolled, a change to a
  // locked 101 returns here, whereas 101 after its unlock, or any other ID, counts as the player's
  // pick.
  if (current == save->RandomUseCharacterID() && !save->GetCharacterUnlocked(current)) return;
  GetEngine().GetLog().Info(
      fmt::format("hud: character {} picked during the trial; it stays", current));
  // This drops the ID of the former character, so neither OnStart nor OnApplicationQuit has
  // anything to put back.
  save->SetTrialCharacterID(-1);
  ShowCharacterName();
}

// The localized prefix is used only when a key is authored and a LocalizationManager exists;
// otherwise levelPrefix stands. The number is appended without a separator, so the prefix must
// bring its own space: "LEVEL " and 7 give "LEVEL 7".
void GameUIController::ShowLevel() {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  engine::Text* text = currentLevelText.Get();
  if (!text || !save) return;
  std::string prefix = levelPrefix;
  const LocalizationManager* texts = LocalizationManager::SceneInstance();
  if (!levelPrefixKey.empty() && texts) prefix = texts->GetTextOrKey(levelPrefixKey);
  text->text = prefix + std::to_string(save->CurrentLevel());
  ShowCharacterName();
}

// When no character data is found, the text keeps what it showed before.
void GameUIController::ShowCharacterName() {
  engine::Text* text = playerCharacterNameText.Get();
  const GameSettings* settings = CurrentGameSettings();
  if (!text || !settings) return;
  if (const CharacterLevelsData* data =
          CurrentCharacterData(*settings, SaveDataManager::SceneInstance(), nullptr))
    text->text = data->CharacterName(&Localized);
}

void GameUIController::ShowCoins() {
  if (engine::Text* text = playerCoinsText.Get()) text->text = std::to_string(coins_.shown);
}

void GameUIController::ShowLevelCoins() {
  if (engine::Text* text = playerLevelCoinsText.Get())
    text->text = fmt::format("+{}", levelCoins_.shown);
}

void GameUIController::HandleFirstTouch() {
  // RollTrial shows or hides the trial panel by itself; the switches below leave that panel alone.
  RollTrial();
  SetShown(mainMenuTutorial, false);
  SetShown(settingsUI, false);
  SetShown(mainMenuUI, false);
  SetShown(playerHealthUI, true);
  SetShown(analogStick, true);
}

// Only rolls and offers: the current character and TrialCharacterID are not changed here.
void GameUIController::RollTrial() {
  SaveDataManager* save = SaveDataManager::SceneInstance();
  const GameSettings* settings = CurrentGameSettings();
  // Level 6 rolls, since 6 % 3 is 0; level 7 returns here and leaves RandomUseCharacterID as it
  // was.
  if (!save || save->CurrentLevel() % 3 != 0) return;
  // The result is -1 when there are no settings, or when skinArray has no known character that is
  // still locked.
  const int id =
      settings ? RollTrialCharacter(
                     skinArray, [&](int c) { return KnownCharacter(*settings, c); },
                     [&](int c) { return save->GetCharacterUnlocked(c); }, GetEngine().GetRandom())
               : -1;
  GetEngine().GetLog().Error(fmt::format("{}{}", kTrialRollLogLine, id));
  // Stored even when it is -1 or no offer follows, so that HandleCharacterChanged compares against
  // this roll and not an earlier one.
  save->SetRandomUseCharacterID(id);
  // No character to try: no offer, whatever the video says.
  const bool offer = id != -1 && SDKManager::IsAdReady(channel_names::kLevelWinRewarded);
  SetShown(trialSkinUI, offer);
}

// Works once per HUD: it takes its own listener off, and runnerEntered_ tells Subscribe not to
// remove it a second time.
void GameUIController::HandleRunnerStateEntered() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onRunnerStateEntered.RemoveListener(this, &GameUIController::HandleRunnerStateEntered);
  runnerEntered_ = true;
  SetShown(analogStick, false);
  StartSequence(RunnerSectionTutorialSequence());
}

// The settings are read before the wait and not touched after it. Without settings the wait is 0
// seconds. If the boss fight starts during the wait, it hides the hint first, and the last line
// only repeats that.
engine::Sequence GameUIController::RunnerSectionTutorialSequence() {
  SetShown(runnerSectionTutorial, true);
  const GameSettings* settings = CurrentGameSettings();
  co_await engine::Seconds(settings ? settings->RunnerSectionTutorialShowTime() : 0.0f);
  SetShown(runnerSectionTutorial, false);
}

void GameUIController::HandleBossFightStarted() {
  SetShown(runnerSectionTutorial, false);
  if (BossFightUI* fight = bossFightUI.Get()) fight->SetPanelShown(true);
  SetShown(totalCoinsUI, false);
  SetShown(levelCoinsUI, false);
  SetShown(playerHealthUI, false);
}

// Sets the target alone; OnUpdate moves the shown number towards it over the following frames.
void GameUIController::HandlePlayerCoinsUpdated() {
  if (const SaveDataManager* save = SaveDataManager::SceneInstance())
    coins_.target = save->NumberOfPlayerCoins();
}

void GameUIController::HandlePlayerLevelCoinsUpdated() {
  const PlayerCharacter* player = FindPlayerCharacter();
  if (!player) return;
  levelCoins_.target = player->CoinsCollectedInThisLevel();
  engine::GameObject* pill = levelCoinsUI.Get();
  // An update that still counts 0 coins leaves the pill hidden, so it first appears with a real
  // gain.
  if (pill && !pill->ActiveSelf() && levelCoins_.target > 0) pill->SetActive(true);
}

void GameUIController::HandleSlowMotionEndPointReached() {
  if (BossFightUI* fight = bossFightUI.Get()) fight->SetPanelShown(false);
}

void GameUIController::HandleOfflineEarningsFlowComplete() {
  SetShown(offlineEarningsUI, false);
}

void GameUIController::HandleTimeToShowIslandUnlockUI() {
  if (IslandUnlockCollectPanel* panel = collectIslandCharacterPanel.Get()) panel->Show();
}

void GameUIController::HandleTimeDelayForFinalPunchOver() {
  // The delay can run out after the boss has already landed; the flag then keeps the hint from
  // opening over the end of the level.
  if (finalTapBlocked_) return;
  SetShown(finalTapTutorial, true);
  SetShown(gameTutorial, false);
}

// Hides the hint for the moment only: finalTapBlocked_ is untouched, so the next
// HandleTimeDelayForFinalPunchOver may show it again.
void GameUIController::HideFinalTapHint() {
  SetShown(finalTapTutorial, false);
}

// Nothing in this class clears the flag again, so the block lasts as long as this HUD object.
// Further calls from the water and island events change nothing.
void GameUIController::HideFinalTapHintForGood() {
  finalTapBlocked_ = true;
  HideFinalTapHint();
}

void GameUIController::HandleIslandHit(UnlockIsland*) {
  HideFinalTapHintForGood();
}

void GameUIController::HandleIslandTimeToUnlock(UnlockIsland*) {
  HideFinalTapHintForGood();
}

// Also registers the components of health_bars.cpp, so one call covers the whole HUD.
void RegisterHudComponents(engine::ComponentRegistry& registry) {
  registry.Register<GameUIController>("GameUIController");
  RegisterHealthBarComponents(registry);
}

}  // namespace game
