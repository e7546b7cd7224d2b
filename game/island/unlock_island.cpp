/*
 * Plays the winning of an island character, from the boss's crash to the saved unlock. An
 * UnlockIsland steps through Waiting, Hit, SpinUp and Revealed; it leaves Hit only when its pause
 * has run out and the camera manager then reports the island camera in place. Burst swaps the box
 * for fragments and the character, then raises the event on which the HUD opens
 * IslandUnlockCollectPanel. The panel holds back its button for a while and, when pressed, writes
 * the unlock and the new current character to the save data. The islands of a scene share one
 * outcome: the first crash, or the water, closes them to later contacts.
 */
#include "game/island/unlock_island.h"

#include <fmt/format.h>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/boss/boss.h"
#include "game/character/character_renderer.h"
#include "game/core/asset_accessor.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"
#include "game/meta/progression_rules.h"
#include "game/presentation/camera_manager.h"
#include "game/ui/localization_manager.h"
#include "game/ui/shown.h"
#include "game/util/motion_components.h"
#include "game/util/particle_effect_controller.h"

namespace game {

namespace {

// Earth gravity in metres per second squared, with y pointing up. StartReveal sets this fixed
// value; it does not restore one remembered from before the kick.
constexpr glm::vec3 kNormalGravity{0.0f, -9.81f, 0.0f};

}  // namespace

// --- UnlockIsland ---

void UnlockIsland::Fields(engine::FieldVisitor& v) {
  v("unlockCharacterData", unlockCharacterData);
  v("characterRendererSpawnTransform", characterRendererSpawnTransform);
  v("cameraTarget", cameraTarget);
  v("boxRotator", boxRotator);
  v("singleBox", singleBox);
  v("shatteredBoxParent", shatteredBoxParent);
  v("unlockRotateEffects", unlockRotateEffects);
  v("explosionEffects", explosionEffects);
  v("rotationSpeedAddedPerSecond", rotationSpeedAddedPerSecond);
}

// Falls back to the island's own object, so callers always get a target. The const_cast is there
// because the object is handed out as non-const from a const method.
engine::GameObject* UnlockIsland::CameraTarget() const {
  if (engine::GameObject* target = cameraTarget.Get()) return target;
  return &const_cast<UnlockIsland*>(this)->Owner();
}

void UnlockIsland::OnStart() {
  // Laid out without the game around it (a level viewed on its own): the
  // island stays as authored and waits for nothing.
  if (GetEngine().FindObjectsOfType<AssetAccessor>(true).empty()) return;
  const GameSettings* settings = CurrentGameSettings();
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  const CharacterLevelsData* character = unlockCharacterData.Get();
  // Missing settings or a missing character make the island unwanted, so both can be dereferenced
  // below. Missing save data counts as "not yet won", and the island appears.
  const bool wanted = settings && settings->IslandUnlocksEnabled() && character &&
                      !(save && save->GetCharacterUnlocked(character->CharacterID()));
  if (!wanted) {
    // Islands of characters already won (or with unlocks off) do not appear.
    Owner().SetActive(false);
    return;
  }
  if (!IsCharacterAnIslandUnlock(*settings, *character)) {
    GetEngine().GetLog().Error(
        "The character assigned to an unlock island is not an island character");
    Owner().SetActive(false);
    return;
  }
  bossHitIsland_ = bossHitWater_ = hitThis_ = false;
  phase_ = Phase::Waiting;
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onBossHitWater.AddListener(this, &UnlockIsland::HandleBossHitWater);
  ListenToCameras();
  if (Rotator* rotator = boxRotator.Get()) rotator->SetEnabled(true);
  SetShown(singleBox, true);
  SetShown(shatteredBoxParent, false);
  SetShown(unlockRotateEffects, false);
  SetShown(explosionEffects, false);
}

void UnlockIsland::ListenToCameras() {
  CameraManager* cameras = CameraManager::SceneInstance();
  // The HasListener test lets both OnStart and Contact call this without the handler being added
  // twice, which could otherwise deliver one transition two times.
  if (cameras &&
      !cameras->onTransitionComplete.HasListener(this, &UnlockIsland::HandleTransitionComplete))
    cameras->onTransitionComplete.AddListener(this, &UnlockIsland::HandleTransitionComplete);
}

void UnlockIsland::OnDestroy() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onBossHitWater.RemoveListener(this, &UnlockIsland::HandleBossHitWater);
  if (CameraManager* cameras = CameraManager::SceneInstance())
    cameras->onTransitionComplete.RemoveListener(this, &UnlockIsland::HandleTransitionComplete);
}

// Solid and trigger contacts both lead to Contact, so the island reacts whichever way its collider
// is set up.
void UnlockIsland::OnCollisionEnter(const engine::Collision& collision) {
  Contact(collision.gameObject.Get());
}

void UnlockIsland::OnTriggerEnter(engine::Collider& other) {
  Contact(&other.Owner());
}

void UnlockIsland::Contact(engine::GameObject* other) {
  // Only the first crash counts. A contact after the boss has touched the water, or after another
  // island was hit, is ignored.
  if (phase_ != Phase::Waiting || bossHitIsland_ || bossHitWater_ || !other) return;
  bool isBoss = false;
  // The object touched may be a part of the boss, so the search climbs the parents. A collider on
  // a hand, below an arm, below the object with the Boss component matches at the third step.
  for (engine::GameObject* at = other; at && !isBoss; at = at->Parent())
    isBoss = at->GetComponent<Boss>() != nullptr;
  if (!isBoss) return;
  // Set on this island alone, while NoteIslandHit below goes to every island found.
  // HandleTransitionComplete uses the difference to choose which one reveals.
  hitThis_ = true;
  ListenToCameras();  // a camera manager that arrived after this island
  // Every island ignores later contacts, this one included.
  for (UnlockIsland* island : GetEngine().FindObjectsOfType<UnlockIsland>())
    island->NoteIslandHit();
  bossHitIsland_ = true;
  phase_ = Phase::Hit;
  elapsed_ = 0.0f;
  // The character is handed over before onUnlockIslandHit is raised, so listeners to that event
  // can already ask the LevelManager for it.
  if (LevelManager* level = LevelManager::SceneInstance())
    level->SetIslandUnlockCharacter(unlockCharacterData.Get());
  GetEngine().GetLog().Info(fmt::format("island: the boss hit {}", Owner().Name()));
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onUnlockIslandHit.Invoke(this);
}

// Closes a waiting island to contacts. An island already in Hit carries on, because the later
// phases do not look at this flag.
void UnlockIsland::HandleBossHitWater() {
  bossHitWater_ = true;
}

void UnlockIsland::HandleTransitionComplete(engine::VirtualCamera* camera) {
  // Only the island that was hit reveals; the pause must be over (the island
  // camera is chosen 2 s after the crash) and the reveal runs once.
  if (!hitThis_ || phase_ != Phase::Hit || elapsed_ < kTimeToUnlock) return;
  CameraManager* cameras = CameraManager::SceneInstance();
  // The event reports every finished camera move, so the camera is compared with the island one
  // and the others are passed over.
  if (!camera || !cameras || camera != cameras->CameraData().IslandUnlock()) return;
  StartReveal();
}

void UnlockIsland::StartReveal() {
  phase_ = Phase::SpinUp;
  // The same timer served for the pause after the crash; it starts again from 0 for the spin-up.
  elapsed_ = 0.0f;
  if (Boss* boss = Boss::SceneInstance()) boss->Owner().SetActive(false);
  // The kick's fall gravity must not outlive the fight: the fragments and
  // the rest of the level fall as usual again.
  if (auto* physics = GetEngine().GetModule<engine::PhysicsWorld>())
    physics->SetGravity(kNormalGravity);
  SetShown(unlockRotateEffects, true);
}

void UnlockIsland::OnUpdate() {
  const float dt = GetEngine().GetTime().deltaTime;
  // The event is raised once, in the frame that crosses kTimeToUnlock. After that elapsed_ stays
  // above the limit and neither branch runs until HandleTransitionComplete moves the phase on.
  if (phase_ == Phase::Hit && elapsed_ < kTimeToUnlock) {
    elapsed_ += dt;
    if (elapsed_ >= kTimeToUnlock)
      if (GameEvents* hub = GameEvents::SceneInstance())
        hub->onIslandUnlockTimeToUnlock.Invoke(this);
    return;
  }
  if (phase_ != Phase::SpinUp) return;
  if (elapsed_ < kSpinUpTime) {
    elapsed_ += dt;
    // The gain is scaled by the frame time, so the final speed hardly depends on the frame rate.
    // At 200 per second, a frame of 0.02 s adds 4.
    if (Rotator* rotator = boxRotator.Get())
      rotator->SetRotationSpeed(rotator->RotationSpeed() + rotationSpeedAddedPerSecond * dt);
    return;
  }
  Burst();
}

void UnlockIsland::Burst() {
  // Changing the phase first ends the work in OnUpdate, so the burst happens once.
  phase_ = Phase::Revealed;
  if (Rotator* rotator = boxRotator.Get()) rotator->SetEnabled(false);
  SetShown(singleBox, false);
  SetShown(unlockRotateEffects, false);
  SetShown(shatteredBoxParent, true);
  SetShown(explosionEffects, true);
  // The fragments were switched on above, so the force meets active bodies. It spreads from the
  // position of their common parent and drives them outward.
  if (engine::GameObject* fragments = shatteredBoxParent.Get()) {
    const glm::vec3 centre = fragments->GetTransform().Position();
    for (engine::Rigidbody* body : fragments->GetComponentsInChildren<engine::Rigidbody>())
      body->AddExplosionForce(kExplosionForce, centre, kExplosionRadius);
  }
  engine::GameObject* spawn = characterRendererSpawnTransform.Get();
  // Without an authored spawn point the character and the effect appear at the island itself.
  if (!spawn) spawn = &Owner();
  const CharacterLevelsData* character = unlockCharacterData.Get();
  auto* templates = GetEngine().GetModule<engine::Templates>();
  if (character && templates) {
    // The character is shown in its level 1 form. Missing data or an empty renderer skips only the
    // visual; the effect and the events below still follow.
    if (const CharacterLevelDatum* level1 = character->FindLevelData(1);
        level1 && !level1->CharacterRenderer().Empty()) {
      engine::InstantiateOptions options;
      options.parent = spawn;
      if (engine::GameObject* visual =
              templates->Instantiate(level1->CharacterRenderer(), options)) {
        spawnedCharacter_.Reset(visual);
        if (auto* renderer = visual->GetComponent<CharacterRenderer>())
          renderer->PlayCelebrateAnim();
      }
    }
  }
  if (const GameSettings* settings = CurrentGameSettings();
      settings && templates && !settings->CharacterUnlockedIslandParticleEffect().Empty()) {
    engine::InstantiateOptions options;
    options.position = spawn->GetTransform().Position();
    options.rotation = spawn->GetTransform().Rotation();
    if (engine::GameObject* effect =
            templates->Instantiate(settings->CharacterUnlockedIslandParticleEffect(), options))
      if (!effect->GetComponent<ParticleEffectController>())
        effect->AddComponent<ParticleEffectController>();
  }
  onUnlockCharacterSpaawn.Invoke();
  // Comes last, when the character already stands there, and is raised even if no visual or effect
  // could be made, so the collect panel still opens.
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onTimeToShowIslandUnlockUI.Invoke();
}

// --- IslandUnlockCollectPanel ---

void IslandUnlockCollectPanel::Fields(engine::FieldVisitor& v) {
  v("panel", panel);
  v("collectButton", collectButton);
  v("monsterName", monsterName);
  v("collectButtonDelay", collectButtonDelay);
}

void IslandUnlockCollectPanel::OnStart() {
  SetShown(panel, false);
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    // The crash comes well before Show is called, so the listener is set up at the start to
    // remember the character in time.
    hub->onUnlockIslandHit.AddListener(this, &IslandUnlockCollectPanel::HandleUnlockIslandHit);
  }
  if (engine::Button* button = collectButton.Get())
    button->onClick.AddListener(this, &IslandUnlockCollectPanel::CollectIslandUnlock);
}

void IslandUnlockCollectPanel::OnDestroy() {
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onUnlockIslandHit.RemoveListener(this, &IslandUnlockCollectPanel::HandleUnlockIslandHit);
  }
  if (engine::Button* button = collectButton.Get())
    button->onClick.RemoveListener(this, &IslandUnlockCollectPanel::CollectIslandUnlock);
}

void IslandUnlockCollectPanel::HandleUnlockIslandHit(UnlockIsland* island) {
  if (island) hitCharacter_ = island->UnlockCharacter();
}

// The LevelManager's answer comes first; the character remembered from the crash stands in when
// there is no manager or it has none. The result is null if neither knows one.
const CharacterLevelsData* IslandUnlockCollectPanel::Character() const {
  const LevelManager* level = LevelManager::SceneInstance();
  if (const CharacterLevelsData* character = level ? level->IslandUnlockCharacter() : nullptr)
    return character;
  return hitCharacter_;
}

void IslandUnlockCollectPanel::Show() {
  // A repeated event must not hide the button again or restart its delay.
  if (shown_) return;
  shown_ = true;
  SetShown(panel, true);
  SetShown(collectButton, false);
  timeToButton_ = collectButtonDelay;
  const CharacterLevelsData* character = Character();
  if (engine::Text* label = monsterName.Get(); label && character) {
    const LocalizationManager* texts = LocalizationManager::SceneInstance();
    // Without a LocalizationManager the key itself is shown as the name.
    label->text = character->CharacterName(
        [texts](std::string_view key) { return texts ? texts->GetValue(key) : std::string(key); });
  }
}

void IslandUnlockCollectPanel::OnUpdate() {
  if (!shown_ || timeToButton_ <= 0.0f) return;
  timeToButton_ -= GetEngine().GetTime().deltaTime;
  // Runs once: with the rest at 0 or below, later updates return at the top. A rest of 0.01 s and
  // a frame of 0.016 s leave -0.006, and the button appears.
  if (timeToButton_ <= 0.0f) SetShown(collectButton, true);
}

void IslandUnlockCollectPanel::CollectIslandUnlock() {
  // Refuses a second collect as well as a press that comes before the panel is open or the delay
  // is over.
  if (collected_ || !shown_ || timeToButton_ > 0.0f) return;
  const CharacterLevelsData* character = Character();
  SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!character || !save) return;
  // Set only after the character and the save data are found, so a press that could not be carried
  // out does not use up the collect.
  collected_ = true;
  if (engine::Button* button = collectButton.Get()) button->interactable = false;
  // The unlock must be written before the current character.
  // GameUIController::HandleCharacterChanged takes a change to a rolled character that is still
  // locked for the trial's own switch, and would let the trial go on and take the collected
  // character away later.
  save->SetCharacterUnlocked(character->CharacterID(), true);
  save->SetCurrentCharacterID(character->CharacterID());
  GetEngine().GetLog().Info(
      fmt::format("island: collected character {}", character->CharacterID()));
  // Raised after both writes, so listeners find the unlock and the new current character in the
  // save data.
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onIslandUnlockCollected.Invoke();
}

// --- Wiring ---

void RegisterIslandComponents(engine::ComponentRegistry& registry) {
  registry.Register<UnlockIsland>("UnlockIsland");
  registry.Register<IslandUnlockCollectPanel>("IslandUnlockCollectPanel");
}

// Gives the camera code an island's target through a stored function. The lambda captures nothing,
// so it depends on no island's lifetime, and its result is not null because CameraTarget falls
// back to the island.
void InstallIslandHooks(engine::Engine& engine) {
  CameraManagerHooks::Of(engine).islandCameraTarget = [](UnlockIsland& island) {
    return island.CameraTarget();
  };
}

}  // namespace game
