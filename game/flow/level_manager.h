#pragma once
// LevelManager: starts the level of the game scene and ends it. When the
// scene is created it sets the frame rate, gravity and time scale, makes sure
// the first character and food are unlocked, keeps the progression
// bookkeeping and starts level generation. Each frame until the level is
// ready it waits for generation to complete, the minimum loading time to run
// out and the screen manager to be idle; then it disables itself, enables the
// main menu state and raises onLevelGenerationComplete.
//
// ReloadLevel ends the level: it advances the level number and skin level
// after a win and has the loader load the game scene again. It runs once per
// scene; a second request (a double press on a level-end button) is ignored.
//
// Other parts read the player's character and the main menu's touch area
// through it: LevelManager::SceneInstance()->PlayerCharacter().
#include "engine/core/object.h"
#include "game/core/scene_singleton.h"

namespace game {

class CharacterLevelsData;
class GameSettings;
class MainMenuFirstTouchController;
class PlayerCharacter;

class LevelManager : public SceneSingleton<LevelManager> {
 public:
  // Authored.
  engine::Ref<game::PlayerCharacter> playerCharacter;
  engine::Ref<game::MainMenuFirstTouchController> mainMenuFirstTouchController;

  game::PlayerCharacter* PlayerCharacter() const { return playerCharacter.Get(); }
  game::MainMenuFirstTouchController* MainMenuFirstTouchController() const {
    return mainMenuFirstTouchController.Get();
  }
  // The character won on an unlock island in this level (set by the island).
  const CharacterLevelsData* IslandUnlockCharacter() const { return islandUnlockCharacter; }
  void SetIslandUnlockCharacter(const CharacterLevelsData* character) {
    islandUnlockCharacter = character;
  }
  bool HasRunnerStateBeenEntered() const { return hasRunnerStateBeenEntered; }
  bool PlayerMagnetEnabled() const { return playerMagnetEnabled; }
  void SetPlayerMagnetEnabled(bool enabled) { playerMagnetEnabled = enabled; }
  // Seconds of scaled time the loading screen must still stay up.
  float LoadingScreenTimeLeft() const { return loadingScreenTimeLeft; }

  // Ends the level: with shouldIncrementLevelNumber (a win) the level number
  // and the skin level go up by one first; then the game scene is loaded again.
  void ReloadLevel(bool shouldIncrementLevelNumber);
  bool ReloadRequested() const { return reloadRequested_; }

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnUpdate() override;

 private:
  void KeepProgressionBookkeeping(const GameSettings& settings);
  void UnlockFirstCharacterAndFood(const GameSettings& settings);
  void HandleRunnerStateEntered() { hasRunnerStateBeenEntered = true; }
  void HandleRewardedVideoAdRewarded();
  bool IsScreenSwitching();

  float loadingScreenTimeLeft = 0.0f;
  const CharacterLevelsData* islandUnlockCharacter = nullptr;
  bool hasRunnerStateBeenEntered = false;
  bool playerMagnetEnabled = false;
  bool reloadRequested_ = false;
};

// The settings record in force (AssetAccessor's); nullptr when there is none.
const GameSettings* CurrentGameSettings();

// The player's character: the level manager's, else the scene's only
// PlayerCharacter (a scene without a level manager); nullptr when none.
PlayerCharacter* FindPlayerCharacter();

}  // namespace game
