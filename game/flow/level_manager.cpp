/*
 * Takes the level from scene creation to a ready menu, and later from its end to the next load.
 * Creation settles the save data and the phase states before generation starts; OnUpdate then
 * polls until the level may be shown and switches itself off. ReloadLevel writes the advanced
 * numbers to the save before it calls the loader, so the next scene's creation step reads them.
 * The free functions at the top give other code the settings and the character even in a scene
 * without a level manager.
 */
#include "game/flow/level_manager.h"

#include <limits>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/flow/flow_hooks.h"
#include "game/flow/game_lost_state.h"
#include "game/flow/game_state.h"
#include "game/flow/game_won_state.h"
#include "game/flow/loading_scene_manager.h"
#include "game/flow/main_menu_first_touch_controller.h"
#include "game/flow/main_menu_state.h"
#include "game/flow/progression_bookkeeping.h"
#include "game/level/level_generator.h"

namespace game {

namespace {

constexpr glm::vec3 kGravity{0.0f, -9.81f, 0.0f};

// Works for a state type with a static SceneInstance; a scene without that state is simply
// skipped.
template <class State>
void Disable() {
  if (State* state = State::SceneInstance()) state->SetEnabled(false);
}

}  // namespace

const GameSettings* CurrentGameSettings() {
  AssetAccessor* accessor = AssetAccessor::Instance();
  return accessor ? accessor->GameSettings() : nullptr;
}

// The scene search also runs when a manager exists but its character reference is empty.
PlayerCharacter* FindPlayerCharacter() {
  if (LevelManager* manager = LevelManager::SceneInstance())
    if (PlayerCharacter* character = manager->PlayerCharacter()) return character;
  engine::Engine* engine = engine::Engine::Current();
  return engine ? engine->FindObjectOfType<PlayerCharacter>() : nullptr;
}

void LevelManager::Fields(engine::FieldVisitor& v) {
  v("playerCharacter", playerCharacter);
  v("mainMenuFirstTouchController", mainMenuFirstTouchController);
}

void LevelManager::OnCreate() {
  engine::Engine& engine = GetEngine();
  engine::Log& log = engine.GetLog();
  const GameSettings* settings = CurrentGameSettings();
  SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!settings) log.Error("LevelManager: no game settings; the level starts with defaults");
  if (!save) log.Error("LevelManager: no save data in the scenes; nothing is stored this level");

  // A target of 0 leaves the engine's current frame rate setting alone.
  if (settings && settings->TargetFramerate() != 0)
    engine.GetTime().targetFrameRate = settings->TargetFramerate();
  // Must come before the progression bookkeeping below, which computes from the saved current
  // level.
  if (settings && save && settings->LevelOverrideEnabled())
    save->SetCurrentLevel(settings->LevelOverride());
  loadingScreenTimeLeft = settings ? settings->MinimumLoadingScreenTime() : 0.0f;
  if (settings && save) UnlockFirstCharacterAndFood(*settings);
  if (auto* physics = engine.GetModule<engine::PhysicsWorld>()) physics->SetGravity(kGravity);
  // All four phase states start switched off; OnUpdate enables the menu, and the others follow
  // from there.
  Disable<MainMenuState>();
  Disable<GameState>();
  Disable<GameLostState>();
  Disable<GameWonState>();
  engine.GetTime().SetTimeScale(1.0f);

  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onRunnerStateEntered.AddListener(this, &LevelManager::HandleRunnerStateEntered);
  if (auto& add = FlowHooks::Of(engine).addRewardedVideoAdRewardedListener)
    add(*this, [this] { HandleRewardedVideoAdRewarded(); });

  if (settings && save) KeepProgressionBookkeeping(*settings);

  // Generation starts last, once the level number, the unlocks and the listeners are in place.
  if (LevelGenerator* generator = LevelGenerator::SceneInstance()) {
    generator->StartLevelGeneration();
  } else {
    log.Error("LevelManager: the game scene has no LevelGenerator; the level never becomes ready");
  }
}

// The caller must have checked that save data exists, as it is dereferenced here without a test. A
// missing ID is logged and the other unlock still goes ahead.
void LevelManager::UnlockFirstCharacterAndFood(const GameSettings& settings) {
  SaveDataManager& save = *SaveDataManager::SceneInstance();
  engine::Log& log = GetEngine().GetLog();
  const auto& characters = settings.CommonCharacters();
  if (std::optional<int> id = characters.empty() ? std::nullopt : characters.front().Id()) {
    save.SetCharacterUnlocked(*id, true);
  } else {
    log.Error("LevelManager: the first common character is missing; it is not unlocked");
  }
  if (std::optional<int> id = settings.FirstFoodID()) {
    save.SetFoodUnlocked(*id, true);
  } else {
    log.Error("LevelManager: the first food is missing; it is not unlocked");
  }
}

void LevelManager::KeepProgressionBookkeeping(const GameSettings& settings) {
  SaveDataManager& save = *SaveDataManager::SceneInstance();
  // Example: the save holds 5 unlocks, the settings now give 6 and one is still locked. At level
  // 12 the last unlock level becomes 11, so the interval counts from there.
  const int number = GetNumberOfProgressionUnlocks(settings);
  // A change in the unlocks in force restarts the interval from the last level.
  if (!AreAllProgressionUnlocksDone(settings, save, &GetEngine().GetLog()) &&
      save.NumberOfProgressionUnlocks() != number)
    save.SetLastProgressionUnlockLevel(save.CurrentLevel() - 1);
  // Stored after the comparison above, which needs the count of the previous level start.
  save.SetNumberOfProgressionUnlocks(number);
}

void LevelManager::HandleRewardedVideoAdRewarded() {
  if (SaveDataManager* save = SaveDataManager::SceneInstance())
    save->SetRVWatchedInCurrentLevel(true);
}

// With no hook installed the screen manager counts as idle, so loading is not held up.
bool LevelManager::IsScreenSwitching() {
  auto& switching = FlowHooks::Of(GetEngine()).isScreenSwitching;
  return switching && switching();
}

void LevelManager::OnUpdate() {
  LevelGenerator* generator = LevelGenerator::SceneInstance();
  // The time is tested before this frame's share is taken off. With 0.5 seconds left and a frame
  // of 0.5, this frame brings it to 0 and the next one passes the test.
  if (generator && generator->GenerationComplete() && loadingScreenTimeLeft <= 0.0f &&
      !IsScreenSwitching()) {
    // Disabling ends the polling, so the event is raised once. The menu state is enabled before
    // the event, so listeners already find it running.
    SetEnabled(false);
    if (MainMenuState* menu = MainMenuState::SceneInstance()) menu->SetEnabled(true);
    if (GameEvents* hub = GameEvents::SceneInstance()) hub->onLevelGenerationComplete.Invoke();
  }
  loadingScreenTimeLeft -= GetEngine().GetTime().deltaTime;
}

namespace {
// The level after `level`; the last int stays the last rather than wrapping
// round to a negative number (which would read back as level 1).
int NextLevelNumber(int level) {
  return level < std::numeric_limits<int>::max() ? level + 1 : level;
}
}  // namespace

void LevelManager::ReloadLevel(bool shouldIncrementLevelNumber) {
  engine::Log& log = GetEngine().GetLog();
  if (reloadRequested_) {
    log.Warning("LevelManager: the level is already being reloaded; the request is ignored");
    return;
  }
  // Set before anything is saved, so a second request cannot raise the level number twice.
  reloadRequested_ = true;
  SaveDataManager* save = SaveDataManager::SceneInstance();
  const GameSettings* settings = CurrentGameSettings();
  if (shouldIncrementLevelNumber && save) {
    // Has to run before the level number rises: with everything unlocked at level 7 it records 7,
    // and only then does the level become 8.
    if (settings && AreAllProgressionUnlocksDone(*settings, *save, &log))
      save->SetLastProgressionUnlockLevel(save->CurrentLevel());
    const int levelBefore = save->CurrentLevel();
    save->SetCurrentLevel(NextLevelNumber(levelBefore));
    // The skin level follows the level number until it is first written; read
    // it as it was before the level rose (a pending skin level is stored by now).
    const int skinLevel = save->IsSkinLevelStored() ? save->CurrenSkintLevel() : levelBefore;
    // Leaving level 7 with no skin level stored gives skin level 8; with 4 stored it gives 5.
    save->SetCurrenSkintLevel(NextLevelNumber(skinLevel));
  }
  LoadingSceneManager* loader = LoadingSceneManager::Instance();
  if (!loader) {
    log.Error("LevelManager: no loader (LoadingSceneManager); the game scene is not reloaded");
    return;
  }
  // Listeners run while the old scene is still there, since the load sequence waits two frames
  // before unloading it.
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onSceneAboutToBeReloaded.Invoke();
  loader->LoadGameScene();
}

}  // namespace game
