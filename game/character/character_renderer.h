#pragma once
// CharacterRenderer: the visual of one character level, the component at the
// root of each level's template. It holds the model, its animator, the
// weapon, armour, wing and magnet pieces, the skins and the combat effects.
// The character makes one as its child whenever its level rises and destroys
// the one before; menu models (shop, unlock screens) are the same templates
// shown without a character, and then only the base look and the hub's
// events count.
//
// It turns the game's events into animator parameters by their exact names
// ("Speed", "Attack1".."Attack4", "Kick", "FightIdle", "Die", ...), grows the
// model with the character's health by a bounce, speeds the fight animations
// up with fast taps, and plays the punch, hit, kick and footstep effects at
// the points the animation clips mark. Those points arrive through the
// PunchAnimEventForwarder it puts on the animator's object; the attack point
// and the two kick points are raised again on this renderer's events, which
// the character listens to (the punches that lower the boss's health).
// Besides the fight's vocabulary it sets the trigger "GotPunched" on the
// player's model when the boss lands a punch (the flinch).
//
// Its food pickup trigger and character collider are the world module's
// components in the template; the world finds them in the visual itself.
// The renderer sits below the level manager, the phase states and the world
// objects, so it asks them through CharacterRendererHooks (below) and
// CharacterHooks::isRunnerStateEnabled; the world module subscribes it to the
// chest hits of the visual's CharacterCollider.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation/animation_curve.h"
#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/core/object.h"
#include "engine/render/material_asset.h"
#include "game/character/character.h"
#include "game/core/game_settings.h"

namespace engine {
class Animator;
class Engine;
class GameObject;
class MeshRenderer;
class ParticleSystem;
struct Collision;
struct Material;
}  // namespace engine

namespace game {

class CharacterRenderer;
class PunchAnimEventForwarder;

// What the renderer asks of the modules above it. Each is filled in when the
// game starts; an empty hook answers "no" (a test installs what it checks).
struct CharacterRendererHooks {
  // The level manager: whether the bridge has been entered in this level
  // (a visual made after that, on a revive, starts at its ending scale),
  // whether the player's magnet bonus is on, and whether a character is being
  // won on an unlock island.
  std::function<bool()> hasRunnerStateBeenEntered;
  std::function<bool()> playerMagnetEnabled;
  std::function<bool()> isIslandUnlockCharacterSet;
  // The phase states. Empty: the scene's component registered as
  // "BossFightState" / "GameState", enabled on an active object.
  std::function<bool()> isBossFightStateEnabled;
  std::function<bool()> isIslandStateEnabled;
  // Adds renderer.OnCoinChestHit<CoinChest> to the chest hits of the
  // CharacterCollider inside `visual`.
  std::function<void(CharacterRenderer& renderer, engine::GameObject& visual)>
      subscribeCoinChestHits;

  // The engine's hooks, installed empty on first use.
  static CharacterRendererHooks& Of(engine::Engine& engine);
};

// An armour offer and the objects that show it.
struct ArmourRendererDatum {
  ContentRef<Armour> armorBonusRV;
  std::vector<engine::Ref<engine::GameObject>> armourRenderers;
  void Fields(engine::FieldVisitor& v);
};

// A weapon offer and the objects that show it.
struct WeaponRendererDatum {
  ContentRef<Weapon> weaponBonusRV;
  std::vector<engine::Ref<engine::GameObject>> weaponRenderers;
  void Fields(engine::FieldVisitor& v);
};

// One part's look in a skin: every MeshRenderer on the object at `part`
// (a path below the model; "" is the model itself) draws with `material`,
// or, without one, with its base look recoloured to `color`.
struct SkinMaterialDatum {
  std::string part;
  engine::AssetRef<engine::MaterialAsset> material;
  glm::vec4 color{1.0f};
  void Fields(engine::FieldVisitor& v);
};

// A skin: its icon and its materials. The model's parts a skin does not name
// keep the look the template gives them, so skin 0 with no materials is the
// base look.
struct SkinDatum {
  std::string skinIcon;  // sprite name
  std::vector<SkinMaterialDatum> materials;
  void Fields(engine::FieldVisitor& v);
};

class CharacterRenderer : public engine::Component {
 public:
  // The animation points, raised again for the character (and an opening chest).
  engine::EventWrapper<> onAnimationAttackPointReached;
  engine::EventWrapper<> onKickSlowMotionPointReached;
  engine::EventWrapper<> onKickSlowMotionEndPointReached;

  // --- Authored (object paths inside the template) ---
  // The model: the object whose MeshRenderers the skins and outlines act on.
  engine::Ref<engine::GameObject> skinnedMeshRenderer;
  engine::Ref<engine::Animator> animator;
  // Effects built into the visual; may be empty.
  engine::Ref<engine::GameObject> punchParticleEffect;
  engine::Ref<engine::GameObject> punchReceivedParticleEffect;
  engine::Ref<engine::GameObject> kickParticleEffect;
  // Where footstep effects appear.
  engine::Ref<engine::GameObject> leftFootParticleEffectTransform;
  engine::Ref<engine::GameObject> rightFootParticleEffectTransform;
  std::vector<ArmourRendererDatum> armourRenderers;
  std::vector<WeaponRendererDatum> weaponRenderers;
  std::vector<SkinDatum> skinData;
  std::vector<engine::Ref<engine::GameObject>> magnetParticleEffects;
  std::vector<engine::Ref<engine::GameObject>> wingRenderers;
  engine::Ref<engine::Animator> wingsAnimator;
  float targetScale = 1.0f;           // the scale the bounce moves to
  float minTimeToNextEatAnim = 0.0f;  // seconds left of the eating animation's cooldown
  bool isNormalGameplay = true;       // island play; false from the bridge on

  void Fields(engine::FieldVisitor& v) override;

  // --- Properties ---
  // Empty for menu models. Set by the character before the first frame.
  game::Character* Character() const { return character_.Get(); }
  void SetCharacter(game::Character* character) { character_.Reset(character); }
  void SetMagnetEffectsEnabled(bool enabled);
  // Animator float "WeaponEnabled" := 1 or 0.
  void SetWeaponAttackAnimsEnabled(bool enabled);
  bool WingsEnabled() const { return wingsEnabled_; }
  // At least one wing object, none of them missing, and a wings animator.
  bool WingsAvailable() const;
  // Every outline of the model (those authored with one) on or off.
  void SetOutlinesEnabled(bool enabled);
  // A passing factor on the visual's scale (an evolution's bounce), on top
  // of the scale the growth gives it; 1 for none.
  void SetScalePop(float factor);
  float ScalePop() const { return scalePop_; }

  // Run-time state, for the HUD, the debug menu and tests.
  bool IsBouncing() const { return isBouncing_; }
  float CurrentFightSpeedMultiplier() const { return currentFightSpeedMultiplier_; }
  int NextAttackNumber() const { return nextAttackNumber_; }
  int NumberOfPunches() const { return numberOfPunches_; }

  // --- Operations ---
  // The animator's playback speed += speedToAdd; it eases back to 1 each frame.
  void AddAnimSpeed(float speedToAdd);
  void PlayCelebrateAnim();
  // The visual's CharacterCollider struck a coin chest (ChestT: a component).
  template <class ChestT>
  void OnCoinChestHit(ChestT* chest) {
    if (chest) HandleCoinChestHit();
  }

  // The renderer on the character's current visual; nullptr when none.
  static CharacterRenderer* Of(const game::Character& character);

  // --- Lifecycle ---
  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  enum class Outlines { Off, On };

  const GameSettings* Settings() const;
  CharacterRendererHooks& Hooks() const;
  engine::Animator* Anim() const;
  bool IsRunnerStateEnabled() const;
  bool IsBossFightStateEnabled() const;
  bool IsIslandStateEnabled() const;
  engine::GameObject& Model() const;

  void SubscribeToCharacter(game::Character& character);
  void SubscribeToHub();
  void SubscribeToForwarder();
  void CollectEffects();
  void RemoveSelfDestructTimers();
  void CollectOutlines();
  void StopCombatEffects();
  void TakeFightPose();
  void SetWingsEnabled(bool enabled);

  void UpdateAnimatorSpeeds(float deltaTime);
  void UpdateBounce(float deltaTime);
  // Sets the visual's scale to `grown` times the passing pop.
  void ShowScale(float grown);
  float BounceCurveValue(float t) const;

  void ApplyWeapon();
  void ApplyArmour();
  void ApplySkin();
  void ApplySkinRecord(const SkinDatum& skin);
  void RememberBaseMaterials();

  // The character's events.
  void HandleJump();
  void HandleFoodEaten();
  void HandlePunch();
  void HandleKick();
  void HandleCharacterHealthUpdated(game::Character* character);
  void HandleArmourChanged(const Armour* armour);
  void HandleWeaponChanged(const Weapon* weapon);
  void HandleWingsEnabledChanged();
  // The hub's events.
  void HandleRunnerStateEntered();
  void HandleBossFightStarted();
  void HandleGameLostStateEntered();
  void HandleCharacterGotPunched();
  void HandleLowLevelCharacterCollisionEnter(const engine::Collision& collision);
  void HandleNewCharacterUnlockedInUnlockScreen();
  void HandleNewCharacterCollectedInUnlockScreen();
  void HandleSkinChanged();
  void HandleCoinChestHit();
  // The forwarder's events.
  void HandleAnimationAttackPointReached();
  void HandleKickSlowMotionPointReached();
  void HandleKickSlowMotionEndPointReached();
  void HandleLeftFootstepParticleEffectPointReached();
  void HandleRightFootstepParticleEffectPointReached();
  void SpawnFootstep(const engine::Ref<engine::GameObject>& foot);

  engine::Ref<game::Character> character_;
  engine::Ref<PunchAnimEventForwarder> forwarder_;
  std::vector<engine::Ref<engine::MeshRenderer>> outlines_;
  std::vector<engine::Ref<engine::ParticleSystem>> punchParticleSystems_;
  std::vector<engine::Ref<engine::ParticleSystem>> punchReceivedParticleSystems_;
  std::vector<engine::Ref<engine::ParticleSystem>> kickParticleSystems_;
  struct BaseMaterial {
    engine::Ref<engine::MeshRenderer> renderer;
    std::shared_ptr<engine::Material> material;
  };
  std::vector<BaseMaterial> baseMaterials_;
  bool baseMaterialsRemembered_ = false;
  engine::AnimationCurve bounceCurve_;
  bool isBouncing_ = false;
  float grownScale_ = 1.0f;  // the scale the growth gives, before the pop
  float scalePop_ = 1.0f;
  float bounceStartScale_ = 1.0f;
  float bounceTimePassed_ = 0.0f;
  int previousCharacterHealth_ = 0;
  float currentFightSpeedMultiplier_ = 1.0f;
  int nextAttackNumber_ = 1;
  int numberOfPunches_ = 0;
  bool wingsEnabled_ = false;
};

}  // namespace game
