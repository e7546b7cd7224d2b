/*
 * Runs the boss from creation to landing, driven by events from the GameEvents hub, clip events
 * from the animator and a per-frame update. Creation gathers the ragdoll's bodies and colliders
 * into two lists and holds them still; PushBack later releases those same lists. OnUpdate has two
 * phases: it counts down to a scheduled punch first, and only with none pending does it test a
 * launched boss for landing. Settings, hub, player and end segment are looked up at each use and
 * may be absent, so each use has a fallback.
 */
#include "game/boss/boss.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "game/boss/boss_fight_state.h"
#include "game/boss/boss_water_floating.h"
#include "game/character/player_character.h"
#include "game/core/dvr.h"
#include "game/core/game_settings.h"
#include "game/flow/level_manager.h"
#include "game/level/end_segment.h"
#include "game/level/level_generator.h"
#include "game/level/level_segment.h"
#include "game/util/particle_effect_controller.h"

namespace game {

namespace {

// The w component comes first, so this is the identity rotation.
const glm::quat kNoRotation{1.0f, 0.0f, 0.0f, 0.0f};

// Null as soon as one link of the chain is missing; ExitRotation and ExitZ each turn that into
// their own default.
engine::Transform* ExitTransform() {
  EndSegment* arena = EndSegment::SceneInstance();
  LevelSegment* segment = arena ? arena->GetLevelSegment() : nullptr;
  return segment ? segment->Exit() : nullptr;
}

}  // namespace

engine::GameObject* SpawnBossEffect(engine::Engine& engine, const engine::TemplateRef& effect,
                                    const glm::vec3& position) {
  if (effect.Empty()) return nullptr;
  engine::InstantiateOptions options;
  options.position = position;
  options.rotation = kNoRotation;
  engine::GameObject* copy = engine::Instantiate(engine, effect.Path(), options);
  // The controller is added only when the template does not bring its own, so a copy never ends up
  // with two from here.
  if (copy && !copy->GetComponent<ParticleEffectController>())
    copy->AddComponent<ParticleEffectController>();
  return copy;
}

void Boss::Fields(engine::FieldVisitor& v) {
  v("nameKey", nameKey);
  v("animator", animator);
  // The only field marked as required, yet the code below still handles a boss without it.
  v("ragdollRoot", ragdollRoot, engine::kRequired);
  v("punchParticleEffectSpawnTransform", punchParticleEffectSpawnTransform);
  v("punchReceivedParticleEffectSpawnTransform", punchReceivedParticleEffectSpawnTransform);
}

// The table holds member function pointers and no instance, so one static table, built at the
// first call, serves all bosses.
const engine::AnimationMethodTable& Boss::AnimationMethods() const {
  static const auto table =
      engine::AnimationMethodTable()
          .Add("OnAnimationAttackPointReached", &Boss::OnAnimationAttackPointReached)
          .Add("OnBossIdleAnimStarted", &Boss::OnBossIdleAnimStarted);
  return table;
}

// --- Creation ---

void Boss::OnCreate() {
  // The punch schedule is started from these events alone, so without a hub the boss never throws
  // a punch.
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onBossFightStarted.AddListener(this, &Boss::OnBossFightStarted);
    hub->onGameLostStateEntered.AddListener(this, &Boss::OnGameLost);
    hub->onBossIdleAnimEntered.AddListener(this, &Boss::OnBossIdleAnimEntered);
    hub->onBossGotPunched.AddListener(this, &Boss::OnBossGotPunched);
    hub->onIslandUnlockTimeToUnlock.AddListener(this, &Boss::OnIslandUnlockTimeToUnlock);
    hub->onWaterColliderHit.AddListener(this, &Boss::OnWaterColliderHit);
  }
  if (engine::Animator* a = animator.Get()) a->SetEnabled(true);
  CollectRagdoll();
  const int layer = GetEngine().Layers().NameToLayer("Boss");
  if (layer < 0) {
    GetEngine().GetLog().Error("Boss: there is no physics layer \"Boss\"; the water cannot see it");
  } else {
    PutOnBossLayer(Owner(), layer);
  }
}

// PushBack and ApplyFinalTapForce reach only what is listed here, so a body added to the ragdoll
// later is not launched. Without a root both lists stay empty, and landing is then judged by the
// boss object's own position.
void Boss::CollectRagdoll() {
  engine::Rigidbody* root = ragdollRoot.Get();
  if (!root) {
    GetEngine().GetLog().Error(
        fmt::format("Boss \"{}\": no ragdollRoot body; it cannot be launched", Owner().Name()));
    return;
  }
  // Inactive parts too: they belong to the ragdoll when they are switched on.
  for (engine::Rigidbody* body : root->Owner().GetComponentsInChildren<engine::Rigidbody>(true)) {
    body->isKinematic = true;
    ragdollRigidbodies.emplace_back(body);
  }
  for (engine::Collider* collider : root->Owner().GetComponentsInChildren<engine::Collider>(true)) {
    collider->SetEnabled(false);
    ragdollColliders.emplace_back(collider);
  }
}

// Walks the whole subtree, since the layer is set object by object. The caller has already ruled
// out a negative layer.
void Boss::PutOnBossLayer(engine::GameObject& object, int layer) {
  object.layer = layer;
  for (engine::GameObject* child : object.Children()) PutOnBossLayer(*child, layer);
}

void Boss::OnStart() {
  const GameSettings* settings = CurrentGameSettings();
  // Goes through SetHealth so that listeners hear of the starting value too.
  SetHealth(settings ? settings->BossHealth() : 0);
}

// --- Health ---

void Boss::SetHealth(int value) {
  const GameSettings* settings = CurrentGameSettings();
  // std::clamp needs its lower bound not above its upper one, so a negative setting is raised to 0
  // first. With a BossHealth of 100, 120 is stored as 100 and -5 as 0; without settings the result
  // is 0.
  const int most = std::max(0, settings ? settings->BossHealth() : 0);
  health = std::clamp(value, 0, most);
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onBossHealthUpdated.Invoke();
}

std::string Boss::Name(const TextLookup& lookup) const {
  return lookup ? lookup(nameKey) : nameKey;
}

glm::vec3 Boss::RagdollRootPosition() const {
  if (engine::Rigidbody* root = ragdollRoot.Get()) return root->GetTransform().Position();
  return GetTransform().Position();
}

// --- The punch schedule ---

void Boss::OnBossFightStarted() {
  shouldPunch = true;
  // The first punch comes a full delay after the fight starts, not at once.
  timeToNextPunch = static_cast<float>(DVR::BOSS_PUNCH_DELAY);
}

// Arms the next punch each time the idle state is entered, so the delay runs from the return to
// idle and not from the last punch. Idling outside an active fight state arms nothing.
void Boss::OnBossIdleAnimEntered() {
  BossFightState* fight = BossFightState::SceneInstance();
  if (!fight || !fight->IsActiveAndEnabled()) return;
  shouldPunch = true;
  timeToNextPunch = static_cast<float>(DVR::BOSS_PUNCH_DELAY);
}

void Boss::OnAnimationAttackPointReached() {
  const GameSettings* settings = CurrentGameSettings();
  engine::GameObject* spawnAt = punchParticleEffectSpawnTransform.Get();
  if (settings && spawnAt)
    SpawnBossEffect(GetEngine(), settings->PunchParticleEffect(),
                    spawnAt->GetTransform().Position());
  // Damage is on unless settings exist and turn it off; it also needs both the level data and a
  // player. The event below is raised either way, so listeners react to a punch that costs no
  // health.
  if (!(settings && settings->TurnOffBossFightDamage())) {
    LevelGenerator* generator = LevelGenerator::SceneInstance();
    const TotalLevelData* level = generator ? generator->LevelGenerationData() : nullptr;
    PlayerCharacter* character = FindPlayerCharacter();
    if (level && character)
      character->SetCurrentHealth(character->CurrentHealth() - level->BossDamagePerPunch());
  }
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onCharacterGotPunched.Invoke();
}

void Boss::OnBossGotPunched() {
  const GameSettings* settings = CurrentGameSettings();
  if (settings) {
    engine::GameObject* spawnAt = punchReceivedParticleEffectSpawnTransform.Get();
    // Without an authored spawn point the effect plays at the boss object itself.
    const glm::vec3 at = spawnAt ? spawnAt->GetTransform().Position() : GetTransform().Position();
    SpawnBossEffect(GetEngine(), settings->PunchReceivedParticleEffect(), at);
  }
  // The flinch plays on a layer of its own, so the idle-punch cycle (and the
  // punch timer it drives) goes on underneath.
  engine::Animator* a = animator.Get();
  // "Hit" is optional in the animator, hence the parameter test. Once falling, the animator has
  // been switched off by PushBack.
  if (a && !isFalling && a->HasParameter("Hit")) a->SetTrigger("Hit");
}

void Boss::OnGameLost() {
  if (engine::Animator* a = animator.Get()) a->Play("Celebrate");
}

void Boss::OnBossIdleAnimStarted() {
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onBossIdleAnimStarted.Invoke();
}

// --- The launch ---

glm::vec3 Boss::LaunchForce(float normalizedLaunchPower) const {
  const GameSettings* settings = CurrentGameSettings();
  if (!settings) return glm::vec3(0.0f);
  // NaN reads as no power.
  const float t = normalizedLaunchPower > 0.0f ? std::min(normalizedLaunchPower, 1.0f) : 0.0f;
  glm::vec3 force =
      glm::mix(settings->MinimumBossLaunchForce(), settings->MaximumBossLaunchForce(), t);
  // A power of 0.5 between forces of 10 and 30 gives 20; a player at 50 of 100 health halves that
  // to 10, and a multiplier of 1.2 makes it 12. Without a player the 20 is returned unscaled.
  PlayerCharacter* character = FindPlayerCharacter();
  if (!character) return force;
  const int maxHealth = character->MaxHealth();
  // Health above the maximum counts as full, so the share never exceeds 1.
  const int h = std::min(character->CurrentHealth(), maxHealth);
  // Character data without a health threshold gives no share of the force.
  const float share = maxHealth > 0 ? static_cast<float>(h) / static_cast<float>(maxHealth) : 0.0f;
  return force * share * character->BossLaunchForceMultiplier();
}

void Boss::PushBack(float normalizedLaunchPower) {
  if (isFalling) return;
  // Set before anything else, so that a call made again from the steps or listeners below returns
  // at once.
  isFalling = true;
  // The animator must let go first, or it would go on posing bodies that physics now moves.
  if (engine::Animator* a = animator.Get()) a->SetEnabled(false);
  const glm::vec3 impulse = ExitRotation() * LaunchForce(normalizedLaunchPower);
  for (const auto& ref : ragdollRigidbodies) {
    engine::Rigidbody* body = ref.Get();
    if (!body) continue;
    // A kinematic body does not respond to forces, so this has to come before the impulse. Each
    // body gets the same impulse, which means lighter parts gain more speed.
    body->isKinematic = false;
    body->AddForce(impulse, engine::ForceMode::Impulse);
  }
  for (const auto& ref : ragdollColliders)
    if (engine::Collider* collider = ref.Get()) collider->SetEnabled(true);
  if (engine::Rigidbody* root = ragdollRoot.Get())
    root->constraints = engine::RigidbodyConstraints::None();
  // Raised last, so that listeners find the ragdoll already live and launched.
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onBossPushedBack.Invoke();
}

void Boss::ApplyFinalTapForce(bool isHideTip) {
  // During an island's reveal the boss is put away: taps push nothing.
  if (!Owner().ActiveInHierarchy()) return;
  const GameSettings* settings = CurrentGameSettings();
  // The kick force is given in the exit's axes and turned into world space, as the launch force
  // is.
  const glm::vec3 impulse =
      ExitRotation() * (settings ? settings->BossKickForce() : glm::vec3(0.0f));
  for (const auto& ref : ragdollRigidbodies)
    if (engine::Rigidbody* body = ref.Get()) body->AddForce(impulse, engine::ForceMode::Impulse);
  if (settings)
    SpawnBossEffect(GetEngine(), settings->FinalTapParticleEffect(), RagdollRootPosition());
  if (isHideTip)
    if (GameEvents* hub = GameEvents::SceneInstance()) hub->onBossFinalTapReceived.Invoke();
}

glm::quat Boss::ExitRotation() const {
  engine::Transform* exit = ExitTransform();
  return exit ? exit->Rotation() : kNoRotation;
}

float Boss::ExitZ() const {
  engine::Transform* exit = ExitTransform();
  return exit ? exit->Position().z : std::numeric_limits<float>::infinity();
}

// --- Falling and landing ---

void Boss::OnUpdate() {
  const float dt = GetEngine().GetTime().deltaTime;
  // A punch still scheduled holds the landing tests back until it is due.
  if (shouldPunch) {
    // The timer is tested before it is reduced, so a punch fires on the frame after it runs out.
    // With 0.010 seconds left, a 0.016 second frame leaves -0.006, and the next frame sets the
    // trigger. Clearing shouldPunch keeps it to one trigger until idle is entered again.
    if (timeToNextPunch <= 0.0f) {
      if (engine::Animator* a = animator.Get()) a->SetTrigger("Fight");
      shouldPunch = false;
    }
    timeToNextPunch -= dt;
    return;
  }
  if (isFalling) UpdateLanding();
}

void Boss::UpdateLanding() {
  const glm::vec3 position = RagdollRootPosition();
  // The height test comes first so that a boss found under water lands in this same frame, with
  // the splash placed where it went in.
  if (position.y < kUnderWaterHeight) {
    bossUnderWater = true;
    if (const GameSettings* settings = CurrentGameSettings())
      SpawnBossEffect(GetEngine(), settings->BossWaterHitParticleEffect(), position);
    if (GameEvents* hub = GameEvents::SceneInstance())
      hub->onBossHitWaterEffectsPlayPointReached.Invoke();
  }
  // With the exit at z 45, a boss at z 40 lands once 3 seconds have passed, while one at z 50
  // flies on until it meets water or the timeout.
  const bool leftShort = fallTimePassed >= kArenaLandingTime && position.z < ExitZ();
  const bool timedOut = fallTimePassed >= kLandingTimeout;
  // Warns only when the timeout is the sole reason for landing.
  if (timedOut && !bossUnderWater && !leftShort)
    GetEngine().GetLog().Warning(fmt::format(
        "Boss \"{}\": no water contact {} seconds after the launch; it counts as landed",
        Owner().Name(), kLandingTimeout));
  if (bossUnderWater || leftShort || timedOut) {
    Land();
    return;
  }
  // Counted after the tests, so the first frame checked sees a time of 0.
  fallTimePassed += GetEngine().GetTime().deltaTime;
}

void Boss::Land() {
  // Ends the per-frame update, so landing and its effects happen once per launch.
  SetEnabled(false);
  if (!Owner().GetComponent<BossWaterFloating>()) Owner().AddComponent<BossWaterFloating>();
  // The boss floats in either case; an island hit only holds back the event.
  if (unlockIslandHit) return;
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onBossHitWater.Invoke();
}

void Boss::OnIslandUnlockTimeToUnlock(UnlockIsland*) {
  unlockIslandHit = true;
}

void Boss::OnWaterColliderHit() {
  // Only leaves a mark; UpdateLanding acts on it at its next run.
  bossUnderWater = true;
}

}  // namespace game
