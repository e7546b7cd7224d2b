#pragma once
// Character: the monster on the character's root object, beside its
// Rigidbody and CapsuleCollider. It owns the health, the evolution level (1,
// 2, 3 and, once unlocked, 4), the top speed on the island, the coins of the
// current level and the worn armour, weapon and wings. Everything that
// depends on the level comes from the current character's
// CharacterLevelsData; the visual of the current level is a child object made
// from that level's template, replaced whenever the level rises.
//
// The health rule (SetCurrentHealth) is the heart of it: it clamps, moves the
// level up or down by the thresholds, updates the top speed and raises
// onCharacterLeveledUp, onCharacterHealthUpdated and onCharacterDied, in that
// order, before it returns.
//
// The character sits below the world, boss, offer, camera and screen modules,
// so it reaches them through CharacterHooks (an engine module each of them
// fills in at start), and the world objects that touch it call its templated
// handlers (OnFoodHit, OnCoinsHit, OnCoinChestHit, OnTooWeakFoodHit) from code
// that knows their types.
#include <functional>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/core/object.h"
#include "game/core/game_events.h"

namespace engine {
class Engine;
class GameObject;
class Rigidbody;
class CapsuleCollider;
}  // namespace engine

namespace game {

class Armour;  // worn-item offers (the bonus offers module)
class Weapon;
class CharacterLevelsData;
struct CharacterLevelDatum;
class GameSettings;
class SaveDataManager;

}  // namespace game

// The worn-item records belong to a module above this one, so the character's
// events carry them as opaque pointers; the event trace shows whether one is set.
namespace engine::trace {
template <>
inline std::string ToJson<const game::Armour*>(const game::Armour* const& value) {
  return value ? "true" : "null";
}
template <>
inline std::string ToJson<const game::Weapon*>(const game::Weapon* const& value) {
  return value ? "true" : "null";
}
}  // namespace engine::trace

namespace game {

class Character;

// How the character reaches what the modules above it own. Each module fills
// in its own hooks when the game starts; an empty hook leaves that part out
// (a test installs only what it checks).
struct CharacterHooks {
  // Obstacles: whether this obstacle kills at once (its instantKill flag).
  std::function<bool(const Obstacle&)> isInstantKill;
  // Contacts of the character's own colliders, for the world objects that
  // react to them: a solid (too big) food calls OnTooWeakFoodHit. (Instant-kill
  // volumes hear their own trigger.)
  std::function<void(Character&, const engine::Collision&)> collisionEnter;
  // The scene's boss loses `damage` health (nothing when there is no boss).
  std::function<void(int damage)> damageBoss;
  // The worn items by ID (the settings' GetArmour / GetWeapon; -1 is none),
  // and a weapon's share of the boss launch force.
  std::function<const Armour*(int armourID)> getArmour;
  std::function<const Weapon*(int weaponID)> getWeapon;
  std::function<float(const Weapon&)> weaponLaunchForceMultiplier;
  // Whether the bridge runner state is enabled.
  std::function<bool()> isRunnerStateEnabled;
  // The main camera's world position, when there is a main camera.
  std::function<std::optional<glm::vec3>()> mainCameraPosition;
  // A marker just made shows `value`: the food level sign of the collectible
  // marker, or the count of the coins marker.
  std::function<void(engine::GameObject& marker, int value)> setMarkerValue;
  // A new visual was made for `character`: tell its renderer the character
  // and subscribe the character's handlers to the visual's events (food and
  // coin pickups, chest hits, the animation points).
  std::function<void(Character& character, engine::GameObject& visual)> attachVisual;

  // The engine's hooks, installed empty on first use.
  static CharacterHooks& Of(engine::Engine& engine);
};

// The capsule's physics material.
struct CharacterPhysicMaterial {
  float friction = 0.0f;
  float bounciness = 0.0f;
  void Fields(engine::FieldVisitor& v);
};

class Character : public engine::Component {
 public:
  // --- Events of the character ---
  EventWrapper<> onCharacterDied;  // health reached 0, or an instant-kill volume
  EventWrapper<> onCharacterRevived;
  EventWrapper<> onFoodEaten;  // a food was eaten below the maximum health
  EventWrapper<> onPunch;
  EventWrapper<> onKick;
  EventWrapper<> onChestOpened;                       // a level 3+ character struck a coin chest
  EventWrapper<> onWingsEnabledChanged;               // WingsEnabled was assigned
  EventWrapper<Character*> onCharacterHealthUpdated;  // after every accepted health assignment
  EventWrapper<int> onCharacterLeveledUp;             // the level rose (also after a reset)
  EventWrapper<> onCharacterEnteredRunnerSegment;     // raised by the steering
  EventWrapper<CoinChest*> onLevel3CharacterHitCoinChest;  // the player character only
  EventWrapper<const game::Armour*> onArmourChanged;       // a non-empty armour was assigned
  EventWrapper<const game::Weapon*> onWeaponChanged;       // a non-empty weapon was assigned
  EventWrapper<> onJump;

  // --- Authored ---
  CharacterPhysicMaterial physicMaterial;
  float mass = 62.0f;
  float drag = 0.0f;
  float height = 2.0f;
  float radius = 0.5f;

  void Fields(engine::FieldVisitor& v) override;

  // --- Properties ---
  // Length of the body's horizontal velocity (x and z).
  virtual float CurrentSpeed() const;
  // CurrentSpeed / MaxSidewaysSpeed; 0 while the top speed is not above 0.
  float CurrentSidewaysSpeedNormalized() const;
  float MaxSidewaysSpeed() const { return maxSidewaysSpeed_; }
  float MaxSidewaysSpeedMultiplier() const { return maxSidewaysSpeedMultiplier_; }
  // Takes effect at the next health change that updates the top speed.
  void SetMaxSidewaysSpeedMultiplier(float multiplier) { maxSidewaysSpeedMultiplier_ = multiplier; }
  float Height() const { return height; }
  float Radius() const { return radius; }
  engine::Rigidbody* CharacterRigidbody() const;
  int CurrentLevel() const { return currentLevel_; }
  // The visual of the current level (its root carries the CharacterRenderer).
  engine::GameObject* CurrentCharacterRenderer() const { return currentVisual_.Get(); }

  // The record of the character being played (see CurrentCharacterData in
  // character_levels_data.h); nullptr without settings.
  const CharacterLevelsData* CurrentCharacterData() const;
  // The record of the current level; nullptr without character data.
  const CharacterLevelDatum* CurrentLevelData() const;
  int MaxHealth() const;
  int NumberOfLevels() const;

  int CurrentHealth() const { return currentHealth_; }
  // The health rule; see the header comment and the .cpp.
  void SetCurrentHealth(int health);

  int DamageMultiplier() const { return 1; }
  float BossLaunchForceMultiplier() const;
  int CoinsCollectedInThisLevel() const { return coinsCollectedInThisLevel_; }
  // Stores the tally and raises onPlayerLevelCoinsUpdated on the hub.
  void SetCoinsCollectedInThisLevel(int coins);
  bool CanTakeDamage() const { return armour_ == nullptr; }
  const game::Weapon* CurrentWeapon() const { return currentWeapon_; }
  const game::Armour* Armour() const { return armour_; }
  bool WingsEnabled() const { return wingsEnabled_; }
  bool IsFalling() const { return isFalling; }
  // The steering beside the character raises it on a knock-back and clears it
  // when the knocked-down or attack animation state is left.
  void SetIsFalling(bool falling) { isFalling = falling; }
  bool BossFightStarted() const { return bossFightStarted_; }
  bool Level2RVRewarded() const { return level2RVRewarded_; }
  bool FirstTouchReceived() const { return onMainMenuFirstTouchReceived_; }

  // --- Operations ---
  void AddHealth(int healthToAdd) { SetCurrentHealth(currentHealth_ + healthToAdd); }
  void RemoveHealth(int healthToRemove) { SetCurrentHealth(currentHealth_ - healthToRemove); }
  void Punch() { onPunch.Invoke(); }
  void Kick() { onKick.Invoke(); }
  // Back at full health in the last level, with a fresh visual.
  void ReviveCharacter();
  // Float-up markers above the visual.
  void SpawnCollectibleText(int requiredLevel);
  void SpawnCoinsCollectedText(int number);

  // --- Handlers for the visual's events and the world objects ---
  // The mouth touched a food: FoodT has int Eat(int characterLevel) and
  // int RequiredLevel().
  template <class FoodT>
  void OnFoodHit(FoodT* food);
  // The mouth touched coins: CoinsT has int Collect().
  template <class CoinsT>
  void OnCoinsHit(CoinsT* coins);
  // The character collider struck a coin chest (a component).
  template <class ChestT>
  void OnCoinChestHit(ChestT* chest);
  // The solid collider touched a food too big to eat (its FoodCollider).
  template <class FoodColliderT>
  void OnTooWeakFoodHit(FoodColliderT* foodCollider);
  // The rest of the food hit once the food said what it gives: markers,
  // onFoodEaten or the full-health coin, then the health rule.
  void ApplyFoodGain(int gain, int requiredLevel);
  // The rest of the coins hit: the coins marker and the tally.
  void CollectCoins(int coins);
  // The chest hit at a chest standing at `chestPosition`; true when the
  // character was strong enough to open it.
  virtual bool OnCoinChestHitAt(const glm::vec3& chestPosition);
  // An instant-kill volume: onCharacterDied at once; health is not changed.
  void KillInstantly() { onCharacterDied.Invoke(); }
  // The animation points of the visual.
  void OnAnimationAttackPointReached();
  void OnKickSlowMotionPointReached();
  void OnKickSlowMotionEndPointReached();

  // --- Lifecycle ---
  void OnCreate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 protected:
  // The body and capsule set-up of creation.
  virtual void SetUpCharacter();
  // The player character also reports level 3 chest hits.
  virtual bool ReportsLevel3ChestHits() const { return false; }
  // No level: the next level evaluation rebuilds the visual.
  void ResetLevel() { currentLevel_ = -1; }
  void SetVelocity(const glm::vec3& velocity);

  const GameSettings* Settings() const;
  SaveDataManager* Save() const;
  CharacterHooks* Hooks() const;

  bool isFalling = false;  // while set the player cannot steer

 private:
  void SetCurrentLevel(int level);
  void RiseToLevel(int level, const CharacterLevelsData& data);
  void UpdateMaxSpeed(const CharacterLevelsData& data);
  void ReloadWornItems();
  void SetArmour(const game::Armour* armour);
  void SetCurrentWeapon(const game::Weapon* weapon);
  void SetWingsEnabled(bool enabled);
  int StartingHealthOfLevel2() const;
  int CurrentCharacterID() const;
  void DamageBoss();
  // Whether a marker turns to the camera while the bridge runner state is on.
  enum class MarkerFacing { Fixed, CameraOnBridge };
  engine::GameObject* SpawnMarker(const engine::TemplateRef& prefab, MarkerFacing facing);
  void SpawnTooWeakMarker();
  void Subscribe();

  void HandlePlayerHitObstacle(Obstacle* obstacle);
  void HandleCharacterChanged();
  void HandleBossFightStarted() { bossFightStarted_ = true; }
  void HandleMainMenuFirstTouchReceived() { onMainMenuFirstTouchReceived_ = true; }
  void HandleMainMenuLevel2RVRewarded();
  void HandleArmourUpdated();
  void HandleWeaponUpdated();
  void HandleWingsEnabledChanged();

  engine::Ref<engine::Rigidbody> characterRigidbody_;
  engine::Ref<engine::CapsuleCollider> capsuleCollider_;
  engine::Ref<engine::GameObject> currentVisual_;
  int currentHealth_ = 0;
  int currentLevel_ = -1;
  float maxSidewaysSpeed_ = 0.0f;
  float maxSidewaysSpeedMultiplier_ = 1.0f;
  int coinsCollectedInThisLevel_ = 0;
  bool bossFightStarted_ = false;
  bool level2RVRewarded_ = false;
  bool onMainMenuFirstTouchReceived_ = false;
  const game::Weapon* currentWeapon_ = nullptr;
  const game::Armour* armour_ = nullptr;
  bool wingsEnabled_ = false;
  // The stored character ID last reported as matching no character.
  mutable std::optional<int> reportedMissingCharacterID_;
};

template <class FoodT>
void Character::OnFoodHit(FoodT* food) {
  if (!food) return;
  const int requiredLevel = food->RequiredLevel();
  const int gain = food->Eat(currentLevel_);
  if (gain > 0) {
    if (GameEvents* hub = GameEvents::SceneInstance()) hub->onFoodAboutToBeEaten.Invoke(food);
  }
  ApplyFoodGain(gain, requiredLevel);
}

template <class CoinsT>
void Character::OnCoinsHit(CoinsT* coins) {
  CollectCoins(coins ? coins->Collect() : 0);
}

template <class ChestT>
void Character::OnCoinChestHit(ChestT* chest) {
  if (!chest) return;
  const bool opened = OnCoinChestHitAt(chest->GetTransform().Position());
  if (opened && ReportsLevel3ChestHits()) onLevel3CharacterHitCoinChest.Invoke(chest);
}

template <class FoodColliderT>
void Character::OnTooWeakFoodHit(FoodColliderT* foodCollider) {
  // Before the level's first touch the food just stands in the way.
  if (!foodCollider || !onMainMenuFirstTouchReceived_) return;
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onTooWeakFoodHit.Invoke(foodCollider);
  SpawnTooWeakMarker();
}

}  // namespace game
