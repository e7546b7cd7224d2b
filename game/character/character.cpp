/*
 * Food, obstacles, rewards, resets and revival all end in SetCurrentHealth, which picks the level
 * and, through SetCurrentLevel and RiseToLevel, replaces the visual and reloads the worn items. A
 * level of -1 is the shared reset signal: the next health assignment gets past armour and builds a
 * fresh visual even for the same level number. Settings, save data and hooks are looked up again
 * at each use and may be absent; the step is then skipped or a neutral value stands in. OnCreate
 * has to fetch the body and capsule before setting them up, and gives the character its first
 * health before it listens to the hub.
 */
#include "game/character/character.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/constants.hpp>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/character/character_levels_data.h"
#include "game/core/asset_accessor.h"
#include "game/core/dvr.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/util/particle_effect_controller.h"

namespace game {

namespace {

// Where a new visual sits under the character's root.
constexpr glm::vec3 kVisualLocalPosition{0.0f, -0.93f, 0.0f};

// Whether a copied effect removes itself once played.
enum class EffectControl { None, RemoveWhenPlayed };

// Copies a template under `parent` with the given local pose (identity
// rotation), running its creation hooks only once the pose is set, so they
// see where the copy stands.

engine::GameObject* InstantiateChild(engine::Engine& engine, const engine::TemplateRef& prefab,
                                     engine::GameObject& parent, const glm::vec3& localPosition,
                                     std::optional<glm::vec3> localScale,
                                     EffectControl control = EffectControl::None) {
  if (prefab.Empty()) return nullptr;
  engine::InstantiateOptions options;
  options.parent = &parent;
  // The build bracket holds back the creation hooks while the copy is made; ActivateTree runs them
  // below, after the pose and any added controller are in place.
  engine.BeginBuild();
  engine::GameObject* copy = engine::Instantiate(engine, prefab.Path(), options);
  engine.EndBuild();
  if (!copy) return nullptr;
  engine::Transform& t = copy->GetTransform();
  t.SetLocalPosition(localPosition);
  t.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  if (localScale) t.SetLocalScale(*localScale);
  // A template that already carries a controller keeps its own, so the effect does not get two.
  if (control == EffectControl::RemoveWhenPlayed &&
      !copy->GetComponent<ParticleEffectController>()) {
    copy->AddComponent<ParticleEffectController>();
  }
  // If a caller's own build is still open, the copy is not activated here, since that would run
  // its hooks in the middle of that build.
  if (!engine.Building()) engine.ActivateTree(*copy);
  return copy;
}

// The rotation about the vertical axis only, of the same heading.
glm::quat YawOnly(const glm::quat& rotation) {
  const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
  // A forward axis pointing straight up or down has no heading, so the yaw falls back to 0.
  // Otherwise x comes before z in atan2 because yaw 0 faces +Z: a forward of (1, 0, 0) gives a
  // quarter turn.
  const float yaw = (std::abs(forward.x) < 1e-6f && std::abs(forward.z) < 1e-6f)
                        ? 0.0f
                        : std::atan2(forward.x, forward.z);
  return glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f));
}

}  // namespace

CharacterHooks& CharacterHooks::Of(engine::Engine& engine) {
  // Later calls return the module made by the first, so hooks filled in by one module are seen by
  // all users of the same engine.
  if (auto* hooks = engine.GetModule<CharacterHooks>()) return *hooks;
  return engine.SetModule(std::make_shared<CharacterHooks>());
}

void CharacterPhysicMaterial::Fields(engine::FieldVisitor& v) {
  v("friction", friction);
  v("bounciness", bounciness);
}

// SetUpCharacter copies these values onto the capsule and body, so changing a field later has no
// effect on the physics until that runs again.
void Character::Fields(engine::FieldVisitor& v) {
  v("physicMaterial", physicMaterial);
  v("mass", mass);
  v("drag", drag);
  v("height", height);
  v("radius", radius);
}

// --- Look-ups ---

const GameSettings* Character::Settings() const {
  AssetAccessor* accessor = AssetAccessor::Instance();
  return accessor ? accessor->GameSettings() : nullptr;
}

SaveDataManager* Character::Save() const {
  return SaveDataManager::SceneInstance();
}

CharacterHooks* Character::Hooks() const {
  return &CharacterHooks::Of(GetEngine());
}

const CharacterLevelsData* Character::CurrentCharacterData() const {
  const GameSettings* settings = Settings();
  if (!settings) return nullptr;
  const SaveDataManager* save = Save();
  // A stored ID that matches no character is reported once, not on every read.
  engine::Log* log = nullptr;
  // An active override takes the place of the stored ID, so a bad stored ID is not reported then.
  // Without save data the ID is taken as 1.
  if (!(settings->characterOverrideEnabled && settings->characterOverride)) {
    const int storedID = save ? save->CurrentCharacterID() : 1;
    // An unset optional differs from every ID, so the first miss is reported. If ID 7 matches
    // nothing, the first read passes the log on and later reads pass null; a change to a missing
    // ID 9 is reported again. Comparing first also spares the search for an ID already reported.
    if (reportedMissingCharacterID_ != storedID && !FindCharacterData(*settings, storedID)) {
      reportedMissingCharacterID_ = storedID;
      log = &GetEngine().GetLog();
    }
  }
  return game::CurrentCharacterData(*settings, save, log);
}

const CharacterLevelDatum* Character::CurrentLevelData() const {
  const CharacterLevelsData* data = CurrentCharacterData();
  return data ? &data->GetLevelData(currentLevel_) : nullptr;
}

int Character::MaxHealth() const {
  const CharacterLevelsData* data = CurrentCharacterData();
  return data ? data->MaxHealth(Save()) : 0;
}

int Character::NumberOfLevels() const {
  const CharacterLevelsData* data = CurrentCharacterData();
  return data ? data->NumberOfLevels(Save()) : 0;
}

int Character::CurrentCharacterID() const {
  const CharacterLevelsData* data = CurrentCharacterData();
  return data ? data->characterID : -1;
}

int Character::StartingHealthOfLevel2() const {
  const CharacterLevelsData* data = CurrentCharacterData();
  // Without data the fallback is 1, the same health a new character starts with.
  return data ? data->GetLevelData(2).startingHealth : 1;
}

engine::Rigidbody* Character::CharacterRigidbody() const {
  return characterRigidbody_.Get();
}

float Character::CurrentSpeed() const {
  const engine::Rigidbody* body = characterRigidbody_.Get();
  if (!body) return 0.0f;
  const glm::vec3 v = body->Velocity();
  return glm::length(glm::vec2(v.x, v.z));
}

float Character::CurrentSidewaysSpeedNormalized() const {
  // A remote speed multiplier of 0 gives a top speed of 0; read that as standing.
  if (!(maxSidewaysSpeed_ > 0.0f)) return 0.0f;
  // The ratio is not clamped: a body pushed faster than its top speed, by a knock-back for
  // example, reads above 1.
  return CurrentSpeed() / maxSidewaysSpeed_;
}

float Character::BossLaunchForceMultiplier() const {
  const CharacterLevelsData* data = CurrentCharacterData();
  // The weapon's share is added, not multiplied: a character value of 1.5 with a weapon share of
  // 0.2 gives 1.7. Without character data the sum starts from 0.
  float multiplier = data ? data->bossLaunchForceMultiplier : 0.0f;
  const CharacterHooks* hooks = Hooks();
  if (currentWeapon_ && hooks->weaponLaunchForceMultiplier) {
    multiplier += hooks->weaponLaunchForceMultiplier(*currentWeapon_);
  }
  return multiplier;
}

void Character::SetCoinsCollectedInThisLevel(int coins) {
  // The tally is stored before the event, which carries no value, so a listener that reads it back
  // gets the new count.
  coinsCollectedInThisLevel_ = coins;
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onPlayerLevelCoinsUpdated.Invoke();
}

// --- Creation ---

void Character::OnCreate() {
  // Both references must be set before SetUpCharacter, which silently skips a missing capsule or
  // body.
  capsuleCollider_.Reset(GetComponent<engine::CapsuleCollider>());
  characterRigidbody_.Reset(GetComponent<engine::Rigidbody>());
  SetUpCharacter();
  // With no level yet, the health assignment below counts as a rise and so builds the first visual
  // and loads the worn items.
  currentLevel_ = -1;
  SetCurrentHealth(1);
  // The first top speed above used the default multiplier; this one applies
  // from the next health change that updates the speed.
  maxSidewaysSpeedMultiplier_ = static_cast<float>(DVR::CHARACTER_SPEED);
  // Subscribing comes last, so no hub event reaches a character that has no level or visual yet.
  Subscribe();
}

void Character::SetUpCharacter() {
  if (engine::CapsuleCollider* capsule = capsuleCollider_.Get()) {
    capsule->isTrigger = false;
    capsule->friction = physicMaterial.friction;
    capsule->bounciness = physicMaterial.bounciness;
    capsule->height = height;
    capsule->radius = radius;
    capsule->direction = engine::Axis::Y;
  }
  if (engine::Rigidbody* body = characterRigidbody_.Get()) {
    body->mass = mass;
    body->drag = drag;
    body->angularDrag = 0.0f;
    // No vertical motion and no tipping: the character only slides and turns by code.
    body->constraints = engine::RigidbodyConstraints{false, true, false, true, true, true};
    body->collisionDetection = engine::CollisionDetectionMode::Discrete;
    body->interpolation = engine::RigidbodyInterpolation::Interpolate;
  }
  engine::Transform& t = GetTransform();
  // The body's constraints stop it from tipping, so a tilt left over from the scene would stay for
  // good; only the heading is kept.
  t.SetLocalRotation(YawOnly(t.LocalRotation()));
  t.SetLocalScale(glm::vec3(1.0f));
}

void Character::SetVelocity(const glm::vec3& velocity) {
  if (engine::Rigidbody* body = characterRigidbody_.Get()) body->SetVelocity(velocity);
}

void Character::Subscribe() {
  // The hub is looked up once, at creation, with no later retry, so it has to exist before the
  // character does.
  GameEvents* hub = GameEvents::SceneInstance();
  if (!hub) {
    GetEngine().GetLog().Warning(
        "characters: no GameEvents hub; the character hears no game events");
    return;
  }
  hub->onPlayerHitObstacle.AddListener(this, &Character::HandlePlayerHitObstacle);
  hub->onCharacterChanged.AddListener(this, &Character::HandleCharacterChanged);
  hub->onBossFightStarted.AddListener(this, &Character::HandleBossFightStarted);
  hub->onMainMenuFirstTouchReceived.AddListener(this, &Character::HandleMainMenuFirstTouchReceived);
  hub->onMainMenuLevel2RVRewarded.AddListener(this, &Character::HandleMainMenuLevel2RVRewarded);
  hub->onArmourUpdated.AddListener(this, &Character::HandleArmourUpdated);
  hub->onWeaponUpdated.AddListener(this, &Character::HandleWeaponUpdated);
  hub->onWingsEnabledChanged.AddListener(this, &Character::HandleWingsEnabledChanged);
}

// --- The health rule ---

void Character::SetCurrentHealth(int health) {
  // The old value decides below whether the top speed is updated after the first touch; an
  // unchanged health does not count as a gain.
  const int before = currentHealth_;
  // Armour blocks losses, but not the assignments that follow a reset: the
  // level is -1 only until the health rule has placed the character again.
  if (health < currentHealth_ && armour_ && currentLevel_ != -1) return;

  // Without data there are no thresholds or maximum to apply, so health, level and speed stay as
  // they were and no event is raised.
  const CharacterLevelsData* data = CurrentCharacterData();
  if (!data) {
    GetEngine().GetLog().Error("characters: no character data; the health change is dropped");
    return;
  }
  const SaveDataManager* save = Save();
  // The inner max keeps the upper bound from falling below 0, because std::clamp requires its
  // bounds in order.
  currentHealth_ = std::clamp(health, 0, std::max(0, data->MaxHealth(save)));

  // The first level whose threshold is above the health; at the maximum no
  // level qualifies and the level stays as it is.
  const int levels = std::min(data->NumberOfLevels(save), data->LevelRecordCount());
  for (int level = 1; level <= levels; ++level) {
    // The comparison is strict, so reaching a threshold already evolves. With thresholds 10, 30
    // and 60, health 9 is level 1, health 10 is level 2 and health 59 is level 3. At 60 nothing
    // matches. The level is set before the speed because UpdateMaxSpeed reads it.
    if (data->GetLevelData(level).requiredHealthToEvolve > currentHealth_) {
      SetCurrentLevel(level);
      break;
    }
  }

  // After the first touch a loss never slows the character down.
  if (!onMainMenuFirstTouchReceived_ || currentHealth_ > before) UpdateMaxSpeed(*data);

  // Both events come after health, level and speed are settled, so listeners see a consistent
  // character. Death is raised at each accepted assignment that ends at 0, not just the first.
  onCharacterHealthUpdated.Invoke(this);
  if (currentHealth_ <= 0) onCharacterDied.Invoke();
}

// Blends the top speed across the health band of the current level. With a band from 10 to 30 and
// speeds from 4 to 6, health 20 gives t = 0.5 and a speed of 5, which is then scaled by the
// multiplier.
void Character::UpdateMaxSpeed(const CharacterLevelsData& data) {
  const CharacterLevelDatum* level = data.FindLevelData(currentLevel_);
  if (!level) return;  // no level yet
  // Each band starts at the threshold of the level below. Level 1 has none below it and starts at
  // 1, the lowest living health; health 0 is clamped to the start of the band.
  const int lower =
      currentLevel_ == 1 ? 1 : data.GetLevelData(currentLevel_ - 1).requiredHealthToEvolve;
  const int upper = level->requiredHealthToEvolve;
  // A band of no width (bad data) counts as its upper end.
  const float t = upper > lower ? std::clamp(static_cast<float>(currentHealth_ - lower) /
                                                 static_cast<float>(upper - lower),
                                             0.0f, 1.0f)
                                : 1.0f;
  const float speed =
      level->startingMaxSpeed + (level->endingMaxSpeed - level->startingMaxSpeed) * t;
  maxSidewaysSpeed_ = speed * maxSidewaysSpeedMultiplier_;
}

void Character::SetCurrentLevel(int level) {
  // The same level keeps its visual. To force a rebuild, the level has to be put to -1 first.
  if (level == currentLevel_) return;
  if (currentLevel_ != -1 && level < currentLevel_) {
    // Devolving only lowers the number: the visual, its scale and the worn
    // items stay, and no event is raised.
    currentLevel_ = level;
    return;
  }
  // Coming from -1 is a rise, and so is climbing back after a loss: going from 3 to 2 and up to 3
  // again makes a new visual and raises onCharacterLeveledUp once more.
  if (const CharacterLevelsData* data = CurrentCharacterData()) RiseToLevel(level, *data);
}

void Character::RiseToLevel(int level, const CharacterLevelsData& data) {
  // The visual whose animation would end the fall is about to be destroyed, so the flag is cleared
  // here; left set, it would keep the player from steering.
  isFalling = false;
  if (engine::GameObject* old = currentVisual_.Get()) GetEngine().Destroy(*old);
  currentVisual_.Reset();
  currentLevel_ = level;
  // The level is already the new one here, but there is no visual yet: listeners to the worn-item
  // events find CurrentCharacterRenderer null. The items are in place by the time attachVisual
  // runs and can read them.
  ReloadWornItems();

  const CharacterLevelDatum& datum = data.GetLevelData(level);
  engine::GameObject* visual =
      InstantiateChild(GetEngine(), datum.characterRenderer, Owner(), kVisualLocalPosition,
                       glm::vec3(datum.startingScale));
  // Stored before the hook runs, so attachVisual and what it calls can already reach the visual
  // through the character.
  currentVisual_.Reset(visual);
  CharacterHooks* hooks = Hooks();
  if (visual && hooks->attachVisual) hooks->attachVisual(*this, *visual);

  // Raised even when the template gave no visual, since the level has changed all the same.
  onCharacterLeveledUp.Invoke(level);

  // The effect is a child of the visual, so it follows its scale and goes away with it. A reset
  // that lands directly in level 2 plays it too.
  if (level > 1 && visual && !datum.evolveParticleEffect.Empty()) {
    InstantiateChild(GetEngine(), datum.evolveParticleEffect, *visual, glm::vec3(0.0f),
                     std::nullopt, EffectControl::RemoveWhenPlayed);
  }
}

// --- Worn items ---

void Character::ReloadWornItems() {
  const SaveDataManager* save = Save();
  const int id = CurrentCharacterID();
  const CharacterHooks* hooks = Hooks();
  // A missing save or hook counts as wearing nothing. Items are stored per character ID, which is
  // why a change of character has to pass through here.
  SetArmour(save && hooks->getArmour ? hooks->getArmour(save->GetCurrentArmourID(id)) : nullptr);
  SetCurrentWeapon(save && hooks->getWeapon ? hooks->getWeapon(save->GetCurrentWeaponID(id))
                                            : nullptr);
  SetWingsEnabled(save && save->GetWingsEnabled(id));
}

void Character::SetArmour(const game::Armour* armour) {
  // This pointer doubles as the armour switch: while it is set, SetCurrentHealth refuses losses.
  // Clearing it lifts the protection without raising an event.
  armour_ = armour;
  if (armour) onArmourChanged.Invoke(armour);
}

void Character::SetCurrentWeapon(const game::Weapon* weapon) {
  currentWeapon_ = weapon;
  if (weapon) onWeaponChanged.Invoke(weapon);
}

void Character::SetWingsEnabled(bool enabled) {
  // Unlike armour and weapon, the wings raise their event when taken off as well, and even when
  // the value did not change.
  wingsEnabled_ = enabled;
  onWingsEnabledChanged.Invoke();
}

void Character::HandleArmourUpdated() {
  // The event carries no item, so the new armour is read back from the save data, which has to be
  // updated before the event is raised.
  const SaveDataManager* save = Save();
  const CharacterHooks* hooks = Hooks();
  if (!save || !hooks->getArmour) return SetArmour(nullptr);
  SetArmour(hooks->getArmour(save->GetCurrentArmourID(CurrentCharacterID())));
}

void Character::HandleWeaponUpdated() {
  const SaveDataManager* save = Save();
  const CharacterHooks* hooks = Hooks();
  if (!save || !hooks->getWeapon) return SetCurrentWeapon(nullptr);
  SetCurrentWeapon(hooks->getWeapon(save->GetCurrentWeaponID(CurrentCharacterID())));
}

void Character::HandleWingsEnabledChanged() {
  // Missing save data counts as wings off.
  const SaveDataManager* save = Save();
  SetWingsEnabled(save && save->GetWingsEnabled(CurrentCharacterID()));
}

// --- Resets ---

void Character::ReviveCharacter() {
  // The maximum matches no threshold, so going there straight from -1 would leave the character
  // without a level. With thresholds 10, 30 and 60 and a level 2 start of 10, the steps are health
  // 10 (level 2), 59 (level 3) and 60 (still level 3). The reset also lets the first step past
  // armour.
  currentLevel_ = -1;
  SetCurrentHealth(StartingHealthOfLevel2());  // builds a visual again
  const int maxHealth = MaxHealth();
  SetCurrentHealth(maxHealth - 1);  // into the last level
  SetCurrentHealth(maxHealth);
  onCharacterRevived.Invoke();
}

void Character::HandleCharacterChanged() {
  // A character put back while the game quits (the end of a trial) is only
  // stored: there is no next frame to show a rebuilt monster in.
  if (bossFightStarted_ || GetEngine().QuitRequested()) return;
  // Without this, a change from level 1 to level 1 would keep the former character's visual, and
  // worn armour would refuse the drop to the starting health.
  currentLevel_ = -1;
  // The level-2 reward holds until the level starts.
  if (level2RVRewarded_ && !onMainMenuFirstTouchReceived_) {
    SetCurrentHealth(StartingHealthOfLevel2());
  } else {
    SetCurrentHealth(1);
  }
}

void Character::HandleMainMenuLevel2RVRewarded() {
  // Remembered so that a change of character before the level starts also begins at level 2. The
  // level is not reset here, so the assignment below follows the normal rule, armour included.
  level2RVRewarded_ = true;
  SetCurrentHealth(StartingHealthOfLevel2());
}

// --- World contacts ---

void Character::HandlePlayerHitObstacle(Obstacle* obstacle) {
  const CharacterHooks* hooks = Hooks();
  // A null obstacle or an empty hook counts as not lethal, leaving the ordinary damage.
  const bool lethal = obstacle && hooks->isInstantKill && hooks->isInstantKill(*obstacle);
  const GameSettings* settings = Settings();
  if (lethal) {
    // This still goes through the health rule, so armour stops even a lethal obstacle, in contrast
    // to KillInstantly, which raises onCharacterDied directly.
    SetCurrentHealth(0);
  } else {
    // Every obstacle that does not kill costs the same.
    SetCurrentHealth(currentHealth_ - (settings ? settings->BossBallDamage() : 0));
  }
  // The hit marker appears whether or not armour absorbed the loss.
  if (settings) SpawnMarker(settings->bossBallHitUI, MarkerFacing::CameraOnBridge);
}

void Character::ApplyFoodGain(int gain, int requiredLevel) {
  if (gain > 0) {
    // The health before the meal decides. At 58 of 60, a gain of 5 counts as eaten and is clamped
    // to 60; the next food then gives a coin. The marker is made before the health rule, so it
    // stands above the visual of the moment, not the one an evolution may bring.
    if (currentHealth_ < MaxHealth()) {
      SpawnCollectibleText(requiredLevel);
      onFoodEaten.Invoke();
    } else {
      // Already at full health: the food is worth a coin instead.
      SpawnCoinsCollectedText(1);
      SetCoinsCollectedInThisLevel(coinsCollectedInThisLevel_ + 1);
    }
  }
  // Runs for every gain: 0 still raises onCharacterHealthUpdated, and a negative gain is a loss
  // that armour can block.
  SetCurrentHealth(currentHealth_ + gain);
}

void Character::CollectCoins(int coins) {
  // OnCoinsHit passes 0 for null coins, which still shows a marker and raises the tally event.
  SpawnCoinsCollectedText(coins);
  SetCoinsCollectedInThisLevel(coinsCollectedInThisLevel_ + coins);
}

bool Character::OnCoinChestHitAt(const glm::vec3& chestPosition) {
  // Set for both outcomes: the player loses steering while the chest is being opened as well as
  // during a knock-back.
  isFalling = true;
  engine::Transform& t = GetTransform();
  const glm::vec3 position = t.Position();
  glm::vec3 away = position - chestPosition;
  away.y = 0.0f;
  const bool flat = glm::length(away) < 1e-5f;  // standing on the chest's centre
  if (currentLevel_ > 2) {
    SetVelocity(glm::vec3(0.0f));
    // The target is the chest's position at the character's own height, so the character turns
    // without tilting. From (2, 1, 0) with a chest at (0, 0, 0), away is (2, 0, 0) and the target
    // (0, 1, 0).
    if (!flat) t.LookAt(position - away);  // horizontally towards the chest
    onChestOpened.Invoke();
    return true;
  }
  const GameSettings* settings = Settings();
  const float force = settings ? settings->playerChestKnockBackForce : 0.0f;
  // The setting is used directly as a speed, and normalizing makes it independent of the distance
  // to the chest. On the chest's centre there is no direction to normalize, so the character just
  // stops.
  SetVelocity(flat ? glm::vec3(0.0f) : glm::normalize(away) * force);
  SpawnTooWeakMarker();
  return false;
}

void Character::OnCollisionEnter(const engine::Collision& collision) {
  if (const CharacterHooks* hooks = Hooks(); hooks->collisionEnter)
    hooks->collisionEnter(*this, collision);
}

// --- Boss fight ---

void Character::DamageBoss() {
  // Damage follows the level number, not the visual: after dropping from level 3 to 2, hits do
  // level 2 damage although the look is unchanged.
  const CharacterLevelDatum* level = CurrentLevelData();
  const CharacterHooks* hooks = Hooks();
  if (level && hooks->damageBoss) hooks->damageBoss(level->damagePerPunch);
}

void Character::OnAnimationAttackPointReached() {
  const GameSettings* settings = Settings();
  if (!(settings && settings->turnOffBossFightDamage)) DamageBoss();
  // Raised even with damage switched off, so listeners still react to the punch. When damage is
  // on, it is dealt first.
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onBossGotPunched.Invoke();
}

void Character::OnKickSlowMotionPointReached() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onCharacterKickSlowMotionPointReached.Invoke();
}

void Character::OnKickSlowMotionEndPointReached() {
  DamageBoss();  // the kick always lands, whatever the damage switch says
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onCharacterKickSlowMotionEndPointReached.Invoke();
}

// --- Markers ---

engine::GameObject* Character::SpawnMarker(const engine::TemplateRef& prefab, MarkerFacing facing) {
  if (prefab.Empty()) return nullptr;
  engine::GameObject* visual = currentVisual_.Get();
  const engine::Transform& anchor = visual ? visual->GetTransform() : GetTransform();
  // The lift grows with the visual: a scale of 1.5 puts the marker 3 units above its origin.
  // Without a visual the root and a fixed 2 units are used.
  const float lift = visual ? visual->GetTransform().LocalScale().y * 2.0f : 2.0f;

  engine::InstantiateOptions options;
  // No parent is given, so the marker stays where it was made when the character moves or its
  // visual is replaced.
  options.position = anchor.Position() + glm::vec3(0.0f, 1.0f, 0.0f) * lift;
  options.rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  engine::GameObject* marker = engine::Instantiate(GetEngine(), prefab.Path(), options);
  if (!marker) return nullptr;

  const CharacterHooks* hooks = Hooks();
  const std::optional<glm::vec3> cameraAt =
      hooks->mainCameraPosition ? hooks->mainCameraPosition() : std::nullopt;
  const bool camera = cameraAt.has_value();
  const glm::vec3 cameraPosition = cameraAt.value_or(glm::vec3(0.0f));
  // Markers read the same size on screen whatever the camera's distance.
  const float scale =
      camera ? 0.1f * std::abs(cameraPosition.z - GetTransform().Position().z) : 1.0f;
  engine::Transform& t = marker->GetTransform();
  // The distance is measured along z alone: a camera at z = -12 and a character at z = 8 are 20
  // apart, giving a scale of 2. Without a camera the scale is 1.
  t.SetLocalScale(glm::vec3(scale));
  if (facing == MarkerFacing::CameraOnBridge && camera && hooks->isRunnerStateEnabled &&
      hooks->isRunnerStateEnabled()) {
    const glm::vec3 position = t.Position();
    // Keeping the marker's own height makes it turn about the vertical axis alone, so it stays
    // upright under a raised camera.
    const glm::vec3 target(cameraPosition.x, position.y, cameraPosition.z);
    // A camera straight above or below leaves no direction to look in, so the turn is skipped.
    if (glm::length(target - position) > 1e-5f) t.LookAt(target);
    // LookAt points the forward axis at the camera; the half turn makes it point away, so the
    // marker is seen from behind that axis.
    t.SetRotation(t.Rotation() * glm::angleAxis(glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f)));
  }
  return marker;
}

void Character::SpawnCollectibleText(int requiredLevel) {
  const GameSettings* settings = Settings();
  if (!settings) return;
  engine::GameObject* marker = SpawnMarker(settings->foodPickupUIPrefab, MarkerFacing::Fixed);
  const CharacterHooks* hooks = Hooks();
  // The marker is null when its template is empty or could not be instantiated, and then there is
  // nothing to label.
  if (marker && hooks->setMarkerValue) hooks->setMarkerValue(*marker, requiredLevel);
}

// Shows the count without touching the tally; CollectCoins and ApplyFoodGain add to that
// themselves.
void Character::SpawnCoinsCollectedText(int number) {
  const GameSettings* settings = Settings();
  if (!settings) return;
  engine::GameObject* marker =
      SpawnMarker(settings->coinsCollectedUI, MarkerFacing::CameraOnBridge);
  const CharacterHooks* hooks = Hooks();
  if (marker && hooks->setMarkerValue) hooks->setMarkerValue(*marker, number);
}

void Character::SpawnTooWeakMarker() {
  if (const GameSettings* settings = Settings())
    SpawnMarker(settings->tooWeakUIPrefab, MarkerFacing::Fixed);
}

}  // namespace game
