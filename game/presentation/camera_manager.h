#pragma once
// CameraManager: films each phase of a level with one of sixteen authored
// virtual cameras (a scene singleton). It makes exactly one camera active at
// a time in answer to the game's events and reports, once, when the blend to
// a newly chosen camera has finished (onTransitionComplete). It also owns
// the two real cameras, with and without a sky box, and says which one is
// the main camera.
//
// A switch deactivates the current camera's object and activates the new
// one's; the engine's camera brain blends between them. The blend counts as
// finished once the camera it started from is no longer live. Switching to
// the camera that is already active starts no blend: the pending transition
// then completes only after a later switch, with that switch's target.
//
// Which game camera the island uses follows the settings' camera type and
// the player's level: ThreeLevel picks the camera of level 1, 2 or 3 (any
// other level keeps the current camera), ContinuousLevels always `game`,
// SingleLevel always `gameSingle`.
//
// The boss and the unlock islands live in modules above this one; their
// camera targets come through CameraManagerHooks.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/scene_singleton.h"

namespace engine {
class Engine;
}

namespace game {

class PlayerCharacter;

// The sixteen virtual cameras, in declaration order: X(field, Property).
#define CHOMPION_CAMERA_SET(X)                          \
  X(mainMenu, MainMenu)                                 \
  X(mainMenuLevel2, MainMenuLevel2)                     \
  X(characterSelection, CharacterSelection)             \
  X(characterSelectionLevel2, CharacterSelectionLevel2) \
  X(bonusRVApplication, BonusRVApplication)             \
  X(game, Game)                                         \
  X(gameLevel1, GameLevel1)                             \
  X(gameLevel2, GameLevel2)                             \
  X(gameLevel3, GameLevel3)                             \
  X(gameSingle, GameSingle)                             \
  X(gameRunner, GameRunner)                             \
  X(bossFight, BossFight)                               \
  X(bossFall, BossFall)                                 \
  X(lost, Lost)                                         \
  X(islandUnlock, IslandUnlock)                         \
  X(won, Won)

// The authored camera set: object paths to the virtual cameras.
struct CameraDataClass {
#define CHOMPION_CAMERA_FIELD(field, Property) engine::Ref<engine::VirtualCamera> field;
  CHOMPION_CAMERA_SET(CHOMPION_CAMERA_FIELD)
#undef CHOMPION_CAMERA_FIELD

#define CHOMPION_CAMERA_PROPERTY(field, Property) \
  engine::VirtualCamera* Property() const {       \
    return field.Get();                           \
  }
  CHOMPION_CAMERA_SET(CHOMPION_CAMERA_PROPERTY)
#undef CHOMPION_CAMERA_PROPERTY

  void Fields(engine::FieldVisitor& v);
};

// What the camera manager asks of the modules above it. An empty hook leaves
// that camera's targets as authored.
struct CameraManagerHooks {
  // The boss's ragdoll root, which the boss fall camera follows and looks at.
  std::function<engine::GameObject*()> bossRagdollRoot;
  // The camera target of an unlock island about to be unlocked.
  std::function<engine::GameObject*(UnlockIsland& island)> islandCameraTarget;

  // The engine's hooks, installed empty on first use.
  static CameraManagerHooks& Of(engine::Engine& engine);
};

class CameraManager : public SceneSingleton<CameraManager> {
 public:
  // --- Authored ---
  engine::Ref<engine::Camera> mainCameraWithSkybox;
  engine::Ref<engine::Camera> mainCameraWithoutSkybox;
  // The object that draws the sky (its RenderSettings), for the level's sky.
  engine::Ref<engine::GameObject> skybox;
  CameraDataClass cameraData;
  // The player whose level picks the cameras; when empty, the level manager's
  // (or the scene's) PlayerCharacter.
  engine::Ref<PlayerCharacter> playerCharacter;

  // A blend has ended; the argument is the camera blended to.
  EventWrapper<engine::VirtualCamera*> onTransitionComplete;

  // --- Properties ---
  // The with-sky-box camera while its object is active, else the other one.
  engine::Camera* MainCamera() const;
  engine::Camera* MainCameraWithSkybox() const { return mainCameraWithSkybox.Get(); }
  engine::Camera* MainCameraWithoutSkybox() const { return mainCameraWithoutSkybox.Get(); }
  engine::GameObject* Skybox() const { return skybox.Get(); }
  const CameraDataClass& CameraData() const { return cameraData; }
  // The set in the order the manager walks it (filled on creation).
  const std::vector<engine::Ref<engine::VirtualCamera>>& Cameras() const { return cameras_; }

  bool IsTransitioning() const { return isTransitioning_; }
  engine::VirtualCamera* TransitioningFromCamera() const { return transitioningFromCamera_.Get(); }
  engine::VirtualCamera* TransitionedToCamera() const { return transitionedToCamera_.Get(); }
  engine::VirtualCamera* CurrentlyActiveCamera() const { return currentlyActiveCamera_.Get(); }
  bool IsCharacterSelectionMenuOpen() const { return isCharacterSelectionMenuOpen_; }
  bool MainMenuFirstTouchReceived() const { return mainMenuFirstTouchReceived_; }
  bool RunnerStateEntered() const { return runnerStateEntered_; }
  bool BossFightStarted() const { return bossFightStarted_; }

  // --- Operations ---
  // Makes `camera` the active one (see the top of this file). An unauthored
  // camera (nullptr) is reported and changes nothing.
  void SwitchToCamera(engine::VirtualCamera* camera);
  // The island camera for a player of `level` under the settings' camera
  // type; nullptr when that level has no camera of its own (keep the current).
  engine::VirtualCamera* GameCameraForLevel(int level) const;
  // The player's level, -1 without a player.
  int PlayerLevel() const;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void CollectCameras();
  void ResetCamerasBelow();
  void Subscribe();
  void SubscribeToPlayer();
  void SwitchToGameCamera(int level);
  GameSettings::CameraTypeEnum CameraType() const;

  void HandleLevelGenerationComplete();
  void HandleMainMenuFirstTouchReceived();
  void HandleCharacterSelectionPanelOpened();
  void HandleCharacterSelectionPanelClosed();
  void HandleCharacterLeveledUp(int level);
  void HandleGameCameraTypeChanged();
  void HandleBonusRVGrantedFlowStarted();
  void HandleRunnerStateEntered();
  void HandleBossFightStarted();
  void HandleBossPushedBack();
  void HandleIslandUnlockTimeToUnlock(UnlockIsland* island);
  void HandleGameLostStateEntered();
  void HandleGameWonStateEntered();
  void HandleCharacterRevived();

  std::vector<engine::Ref<engine::VirtualCamera>> cameras_;
  bool isTransitioning_ = false;
  engine::Ref<engine::VirtualCamera> transitioningFromCamera_;
  engine::Ref<engine::VirtualCamera> transitionedToCamera_;
  engine::Ref<engine::VirtualCamera> currentlyActiveCamera_;
  bool isCharacterSelectionMenuOpen_ = false;
  bool mainMenuFirstTouchReceived_ = false;
  bool runnerStateEntered_ = false;
  bool bossFightStarted_ = false;
  engine::Ref<PlayerCharacter> subscribedPlayer_;
};

}  // namespace game
