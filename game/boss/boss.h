#pragma once
// Boss: the opponent at the end of each level (a scene singleton; the end
// segment creates one from a boss template when generation completes).
//
// It stands on the arena as an animated figure, punches the player on its
// own timer while the fight state is enabled, and takes the player's punches
// through its Health. At the kick's impact the fight state calls PushBack:
// the animator stops, the ragdoll under ragdollRoot goes live and is launched
// along the end segment's exit direction over the score blocks; each final
// tap pushes it again (ApplyFinalTapForce). It counts as landed once it is
// under water (below y -1.5, or the water collider reported it), or, when it
// never left the arena, 3 seconds after the launch (any boss after 10
// seconds, when nothing saw it come down); it then stops its own
// per-frame work, floats (BossWaterFloating) and raises onBossHitWater unless
// it hit an unlock island first.
//
// The template puts Boss and the Animator on its root; the ragdoll bodies
// (Rigidbodies with colliders and joints) sit below ragdollRoot, which is
// itself a body. On creation every body is made kinematic (the animation
// moves them), every ragdoll collider is switched off, and every object of the
// boss is put on the layer "Boss".
//
// Animator vocabulary: trigger "Fight" (start a punch), optional trigger "Hit"
// (a flinch, on a layer of its own, when the player's punch lands), state
// "Celebrate" (the level is lost). Clip events call OnAnimationAttackPointReached
// (the punch's impact) and OnBossIdleAnimStarted (the idle clip's start); the
// idle state carries a BossIdleStateBehavior.
#include <limits>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/character/character_levels_data.h"
#include "game/core/game_events.h"
#include "game/core/scene_singleton.h"

namespace game {

class GameSettings;

class Boss : public SceneSingleton<Boss>, public engine::AnimationEventReceiver {
 public:
  // Below this height the launched boss is in the water.
  static constexpr float kUnderWaterHeight = -1.5f;
  // A launched boss still short of the arena's exit counts as landed after this long.
  static constexpr float kArenaLandingTime = 3.0f;
  // Any launched boss counts as landed after this long, with a warning: it
  // has come to rest where no water collider could see it (content without
  // one on the score blocks), and the fight must still end.
  static constexpr float kLandingTimeout = 10.0f;

  // --- Authored, in declaration order ---
  std::string nameKey;  // localisation key of the display name
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Rigidbody> ragdollRoot;
  engine::Ref<engine::GameObject> punchParticleEffectSpawnTransform;
  engine::Ref<engine::GameObject> punchReceivedParticleEffectSpawnTransform;

  void Fields(engine::FieldVisitor& v) override;

  // --- Properties ---
  int Health() const { return health; }
  // Stores `value` clamped to 0 .. bossHealth, then raises onBossHealthUpdated
  // (also when nothing changed).
  void SetHealth(int value);
  engine::Rigidbody* RagdollRoot() const { return ragdollRoot.Get(); }
  // Where the boss is for landing, water and camera purposes: the ragdoll
  // root's position (the boss object's when the template has no root body).
  glm::vec3 RagdollRootPosition() const;
  const std::vector<engine::Ref<engine::Rigidbody>>& RagdollRigidbodies() const {
    return ragdollRigidbodies;
  }
  const std::vector<engine::Ref<engine::Collider>>& RagdollColliders() const {
    return ragdollColliders;
  }
  // The localised name; the key itself without a lookup.
  std::string Name(const TextLookup& lookup = {}) const;

  bool ShouldPunch() const { return shouldPunch; }
  float TimeToNextPunch() const { return timeToNextPunch; }
  bool IsFalling() const { return isFalling; }
  bool UnlockIslandHit() const { return unlockIslandHit; }
  float FallTimePassed() const { return fallTimePassed; }
  bool BossUnderWater() const { return bossUnderWater; }

  // --- Operations ---
  // Launches the ragdoll; a second call is ignored. The launch power is
  // clamped to 0..1; see LaunchForce.
  void PushBack(float normalizedLaunchPower);
  // Pushes the flying boss again by the settings' BossKickForce; with
  // isHideTip (the second final tap) it raises onBossFinalTapReceived.
  void ApplyFinalTapForce(bool isHideTip);
  // The impulse each ragdoll body gets at the launch, in the end segment
  // exit's own axes: minimum to maximum launch force by the power (clamped to
  // 0..1), times the player's health share min(health, MaxHealth) / MaxHealth
  // and its BossLaunchForceMultiplier.
  glm::vec3 LaunchForce(float normalizedLaunchPower) const;

  // Clip events.
  void OnAnimationAttackPointReached();
  void OnBossIdleAnimStarted();
  const engine::AnimationMethodTable& AnimationMethods() const override;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void CollectRagdoll();
  void PutOnBossLayer(engine::GameObject& object, int layer);
  void UpdateLanding();
  void Land();
  // The end segment exit's world rotation (identity without one) and its
  // world z (+infinity without one: any boss then lands by time).
  glm::quat ExitRotation() const;
  float ExitZ() const;

  void OnBossFightStarted();
  void OnGameLost();
  void OnBossIdleAnimEntered();
  void OnBossGotPunched();
  void OnIslandUnlockTimeToUnlock(UnlockIsland* island);
  void OnWaterColliderHit();

  int health = 0;
  bool shouldPunch = false;
  bool isFalling = false;
  bool unlockIslandHit = false;
  float timeToNextPunch = 0.0f;
  float fallTimePassed = 0.0f;
  bool bossUnderWater = false;
  std::vector<engine::Ref<engine::Rigidbody>> ragdollRigidbodies;
  std::vector<engine::Ref<engine::Collider>> ragdollColliders;
};

// Copies an effect template at `position` with no rotation; it removes itself
// once played. Nothing happens for an empty template.
engine::GameObject* SpawnBossEffect(engine::Engine& engine, const engine::TemplateRef& effect,
                                    const glm::vec3& position);

}  // namespace game
