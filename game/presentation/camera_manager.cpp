/*
 * Turns game events into camera switches. The handlers pick a camera from the authored set, using
 * the player's level and the flags that earlier events left behind, and pass it to SwitchToCamera,
 * which swaps the active object and records a pending transition. OnUpdate then waits for the old
 * camera to stop being live, reports the new one and turns off leftovers. OnCreate must reset the
 * authored cameras before it subscribes, so that no event switches cameras ahead of the reset.
 */
#include "game/presentation/camera_manager.h"

#include <memory>

#include "engine/core/engine.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/flow/level_manager.h"

namespace game {

namespace {

// Every active camera below the manager starts from this priority, so the
// manager's switches alone decide which one is live.
constexpr int kResetPriority = 10;

// Accepts null because no camera is current yet at the first switch.
void SetObjectActive(engine::VirtualCamera* camera, bool active) {
  if (camera) camera->Owner().SetActive(active);
}

}  // namespace

// Expands to one visit per camera, such as v("mainMenu", mainMenu), so the serialized name is the
// field's name and renaming a field renames its key. A camera added to the macro list appears here
// by itself, but CollectCameras lists its cameras by hand.
void CameraDataClass::Fields(engine::FieldVisitor& v) {
#define CHOMPION_CAMERA_VISIT(field, Property) v(#field, field);
  CHOMPION_CAMERA_SET(CHOMPION_CAMERA_VISIT)
#undef CHOMPION_CAMERA_VISIT
}

// The handlers fetch the hooks at the moment they need them, so a module may fill them in before
// or after the manager is created.
CameraManagerHooks& CameraManagerHooks::Of(engine::Engine& engine) {
  if (auto* hooks = engine.GetModule<CameraManagerHooks>()) return *hooks;
  return engine.SetModule(std::make_shared<CameraManagerHooks>());
}

void CameraManager::Fields(engine::FieldVisitor& v) {
  v("mainCameraWithSkybox", mainCameraWithSkybox);
  v("mainCameraWithoutSkybox", mainCameraWithoutSkybox);
  v("skybox", skybox);
  v("cameraData", cameraData);
  v("playerCharacter", playerCharacter);
}

// Tests the whole hierarchy, so an inactive parent of the sky-box camera also selects the other
// one. The result is null when that other camera is not authored.
engine::Camera* CameraManager::MainCamera() const {
  engine::Camera* withSkybox = mainCameraWithSkybox.Get();
  if (withSkybox && withSkybox->Owner().ActiveInHierarchy()) return withSkybox;
  return mainCameraWithoutSkybox.Get();
}

// --- Creation ---

void CameraManager::OnCreate() {
  if (engine::Camera* withSkybox = mainCameraWithSkybox.Get()) withSkybox->Owner().SetActive(true);
  if (engine::Camera* without = mainCameraWithoutSkybox.Get()) without->Owner().SetActive(false);
  CollectCameras();
  ResetCamerasBelow();
  Subscribe();
}

void CameraManager::OnStart() {
  // The player may have arrived after the manager was created.
  SubscribeToPlayer();
}

void CameraManager::CollectCameras() {
  const CameraDataClass& c = cameraData;
  // The order the per-frame clean-up walks them in.
  for (const engine::Ref<engine::VirtualCamera>* camera :
       {&c.mainMenu, &c.mainMenuLevel2, &c.characterSelection, &c.characterSelectionLevel2,
        &c.bonusRVApplication, &c.gameRunner, &c.bossFight, &c.bossFall, &c.game, &c.gameLevel1,
        &c.gameLevel2, &c.gameLevel3, &c.gameSingle, &c.lost, &c.islandUnlock, &c.won}) {
    // Unauthored cameras are left out, so the list can be shorter than the set.
    if (*camera) cameras_.push_back(*camera);
  }
}

void CameraManager::ResetCamerasBelow() {
  std::vector<engine::VirtualCamera*> below;
  for (engine::GameObject* child : Owner().Children()) child->GetComponentsInChildren(below, true);
  // Only the active ones: a camera authored inactive keeps its priority. The
  // flags are read up to the manager, whose own activation may still be
  // under way.
  for (engine::VirtualCamera* camera : below) {
    bool active = true;
    for (const engine::GameObject* o = &camera->Owner(); o && o != &Owner(); o = o->Parent())
      active = active && o->ActiveSelf();
    if (!active) continue;
    // Switched off so that a later SwitchToCamera to this camera finds it inactive and really
    // activates it, instead of returning early.
    camera->Owner().SetActive(false);
    camera->SetPriority(kResetPriority);
  }
}

void CameraManager::Subscribe() {
  // Done before the hub check, so level-ups and revivals still reach the manager in a scene
  // without a hub.
  SubscribeToPlayer();
  GameEvents* hub = GameEvents::SceneInstance();
  if (!hub) {
    GetEngine().GetLog().Warning("cameras: no GameEvents hub; the cameras follow no game events");
    return;
  }
  hub->onLevelGenerationComplete.AddListener(this, &CameraManager::HandleLevelGenerationComplete);
  hub->onMainMenuFirstTouchReceived.AddListener(this,
                                                &CameraManager::HandleMainMenuFirstTouchReceived);
  hub->onCharacterSelectionPanelOpened.AddListener(
      this, &CameraManager::HandleCharacterSelectionPanelOpened);
  hub->onCharacterSelectionPanelClosed.AddListener(
      this, &CameraManager::HandleCharacterSelectionPanelClosed);
  hub->onGameCameraTypeChanged.AddListener(this, &CameraManager::HandleGameCameraTypeChanged);
  hub->onBonusRVGrantedFlowStarted.AddListener(this,
                                               &CameraManager::HandleBonusRVGrantedFlowStarted);
  hub->onRunnerStateEntered.AddListener(this, &CameraManager::HandleRunnerStateEntered);
  hub->onBossFightStarted.AddListener(this, &CameraManager::HandleBossFightStarted);
  hub->onBossPushedBack.AddListener(this, &CameraManager::HandleBossPushedBack);
  hub->onIslandUnlockTimeToUnlock.AddListener(this, &CameraManager::HandleIslandUnlockTimeToUnlock);
  hub->onGameLostStateEntered.AddListener(this, &CameraManager::HandleGameLostStateEntered);
  hub->onGameWonStateEntered.AddListener(this, &CameraManager::HandleGameWonStateEntered);
}

void CameraManager::SubscribeToPlayer() {
  if (!playerCharacter) playerCharacter.Reset(FindPlayerCharacter());
  PlayerCharacter* player = playerCharacter.Get();
  // This method runs at creation, at start and after level generation. The guard keeps one player
  // from being subscribed twice, which would run each handler twice per event, while a different
  // player still gets its listeners.
  if (!player || subscribedPlayer_ == player) return;
  subscribedPlayer_.Reset(player);
  player->onCharacterLeveledUp.AddListener(this, &CameraManager::HandleCharacterLeveledUp);
  player->onCharacterRevived.AddListener(this, &CameraManager::HandleCharacterRevived);
}

// --- Switching ---

void CameraManager::SwitchToCamera(engine::VirtualCamera* camera) {
  if (!camera) {
    GetEngine().GetLog().Warning("cameras: a camera of the set is not authored; the shot stays");
    return;
  }
  isTransitioning_ = true;
  // Must be read before the current camera is replaced below. If a second switch comes during a
  // blend, say from A to B and then to C, this becomes B and the target C, so completion is
  // reported once, for C. On the first switch it is empty and the next update completes the
  // transition.
  transitioningFromCamera_ = currentlyActiveCamera_;
  transitionedToCamera_.Reset(camera);
  if (camera->Owner().ActiveSelf()) return;
  SetObjectActive(currentlyActiveCamera_.Get(), false);
  camera->Owner().SetActive(true);
  currentlyActiveCamera_.Reset(camera);
}

// Falls back to ThreeLevel when the asset accessor or its settings are absent.
GameSettings::CameraTypeEnum CameraManager::CameraType() const {
  const AssetAccessor* accessor = AssetAccessor::Instance();
  const GameSettings* settings = accessor ? accessor->GameSettings() : nullptr;
  return settings ? settings->CameraType() : GameSettings::CameraTypeEnum::ThreeLevel;
}

engine::VirtualCamera* CameraManager::GameCameraForLevel(int level) const {
  switch (CameraType()) {
    case GameSettings::CameraTypeEnum::ThreeLevel:
      if (level == 1) return cameraData.GameLevel1();
      if (level == 2) return cameraData.GameLevel2();
      if (level == 3) return cameraData.GameLevel3();
      // Also the result for level -1, which PlayerLevel gives when there is no player.
      return nullptr;
    case GameSettings::CameraTypeEnum::ContinuousLevels:
      return cameraData.Game();
    case GameSettings::CameraTypeEnum::SingleLevel:
      return cameraData.GameSingle();
  }
  return nullptr;
}

void CameraManager::SwitchToGameCamera(int level) {
  // A level without a camera of its own keeps the current shot.
  if (engine::VirtualCamera* camera = GameCameraForLevel(level)) SwitchToCamera(camera);
}

int CameraManager::PlayerLevel() const {
  const PlayerCharacter* player = playerCharacter.Get();
  return player ? player->CurrentLevel() : -1;
}

// --- Each frame ---

void CameraManager::OnUpdate() {
  engine::VirtualCamera* current = currentlyActiveCamera_.Get();
  // Cameras left over from finished blends.
  for (const engine::Ref<engine::VirtualCamera>& ref : cameras_) {
    engine::VirtualCamera* camera = ref.Get();
    // A camera that is still live is taking part in a blend, so it stays untouched until the blend
    // lets go of it.
    if (!camera || camera == current || camera->IsLive()) continue;
    if (camera->Owner().ActiveSelf()) camera->Owner().SetActive(false);
  }
  if (!isTransitioning_) return;
  const engine::VirtualCamera* from = transitioningFromCamera_.Get();
  // An empty starting camera does not hold the transition back.
  if (from && from->IsLive()) return;
  engine::VirtualCamera* to = transitionedToCamera_.Get();
  // The state is cleared before the listeners run, so a listener may call SwitchToCamera and its
  // new transition is not wiped out afterwards.
  isTransitioning_ = false;
  transitioningFromCamera_.Reset();
  transitionedToCamera_.Reset();
  onTransitionComplete.Invoke(to);
}

// --- Event reactions ---

void CameraManager::HandleLevelGenerationComplete() {
  // Another chance to find a player that did not exist at creation or start.
  SubscribeToPlayer();
  SwitchToCamera(cameraData.MainMenu());
}

void CameraManager::HandleMainMenuFirstTouchReceived() {
  // From here on, level-ups and camera type changes select game cameras instead of menu cameras.
  mainMenuFirstTouchReceived_ = true;
  SwitchToGameCamera(PlayerLevel());
}

void CameraManager::HandleCharacterSelectionPanelOpened() {
  isCharacterSelectionMenuOpen_ = true;
  // Levels 1 and -1 (no player) get the plain camera; level 2 and above get the more distant one.
  SwitchToCamera(PlayerLevel() < 2 ? cameraData.CharacterSelection()
                                   : cameraData.CharacterSelectionLevel2());
}

void CameraManager::HandleCharacterSelectionPanelClosed() {
  isCharacterSelectionMenuOpen_ = false;
  SwitchToCamera(PlayerLevel() < 2 ? cameraData.MainMenu() : cameraData.MainMenuLevel2());
}

void CameraManager::HandleCharacterLeveledUp(int level) {
  // Under ThreeLevel, reaching level 2 switches to gameLevel2, while level 4 has no camera and
  // leaves the shot alone.
  if (mainMenuFirstTouchReceived_) {
    SwitchToGameCamera(level);
    return;
  }
  // Before play starts the menus show the bigger monster from further away.
  if (level > 1) {
    SwitchToCamera(isCharacterSelectionMenuOpen_ ? cameraData.CharacterSelectionLevel2()
                                                 : cameraData.MainMenuLevel2());
  }
}

void CameraManager::HandleGameCameraTypeChanged() {
  // Ignored before the first touch, because that touch reads the camera type itself.
  if (mainMenuFirstTouchReceived_) SwitchToGameCamera(PlayerLevel());
}

void CameraManager::HandleBonusRVGrantedFlowStarted() {
  SwitchToCamera(cameraData.BonusRVApplication());
}

void CameraManager::HandleRunnerStateEntered() {
  runnerStateEntered_ = true;
  SwitchToCamera(cameraData.GameRunner());
}

void CameraManager::HandleBossFightStarted() {
  bossFightStarted_ = true;
  SwitchToCamera(cameraData.BossFight());
}

void CameraManager::HandleBossPushedBack() {
  engine::VirtualCamera* camera = cameraData.BossFall();
  const CameraManagerHooks& hooks = CameraManagerHooks::Of(GetEngine());
  // The targets are set before the switch, so the camera already aims at the root when it becomes
  // active. An unauthored camera skips this and is reported by SwitchToCamera.
  if (camera && hooks.bossRagdollRoot) {
    engine::GameObject* root = hooks.bossRagdollRoot();
    camera->SetFollow(root);
    camera->SetLookAt(root);
  }
  SwitchToCamera(camera);
}

void CameraManager::HandleIslandUnlockTimeToUnlock(UnlockIsland* island) {
  engine::VirtualCamera* camera = cameraData.IslandUnlock();
  const CameraManagerHooks& hooks = CameraManagerHooks::Of(GetEngine());
  // Without an island or a hook the switch still happens, with whatever targets the camera already
  // has.
  if (camera && island && hooks.islandCameraTarget) {
    engine::GameObject* target = hooks.islandCameraTarget(*island);
    camera->SetFollow(target);
    camera->SetLookAt(target);
  }
  SwitchToCamera(camera);
}

void CameraManager::HandleGameLostStateEntered() {
  SwitchToCamera(cameraData.Lost());
}

void CameraManager::HandleGameWonStateEntered() {
  SwitchToCamera(cameraData.Won());
}

void CameraManager::HandleCharacterRevived() {
  // A revival before the runner phase changes nothing. Later it returns from the lost shot to the
  // phase the player was in: the boss fight if it had begun, otherwise the runner.
  if (!runnerStateEntered_) return;
  SwitchToCamera(bossFightStarted_ ? cameraData.BossFight() : cameraData.GameRunner());
}

}  // namespace game
