/*
 * Takes a chest from a character's collision to a burst of coins through a chain of callbacks. A
 * strong enough hit waits for the attack point, which starts the opening; the animation's open
 * point, passed on by the forwarder, then releases effects and coins. Where an attack event or
 * opening animation is absent, the next step is called directly, so the chain still completes. Two
 * flags keep a chest from being struck or opened twice.
 */
#include "game/world/coin_chest.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/character/character.h"
#include "game/core/game_events.h"
#include "game/world/character_collider.h"
#include "game/world/chest_collected_coins.h"
#include "game/world/world_hooks.h"
#include "game/world/world_support.h"

namespace game {

namespace {

// A uniformly drawn point on the unit sphere's surface.
glm::vec3 OnUnitSphere(engine::Random& random) {
  // A uniform height with a uniform angle covers the sphere evenly, with no crowding at the poles.
  // The radius follows from the height: z = 0.6 gives r = 0.8. The max keeps rounding from putting
  // a negative number under the root.
  const float z = random.Range(-1.0f, 1.0f);
  const float angle = random.Range(0.0f, glm::two_pi<float>());
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(angle), r * std::sin(angle), z};
}

}  // namespace

const engine::AnimationMethodTable& CoinChestAnimEventForwarder::AnimationMethods() const {
  // Built on the first call and shared by all forwarders. The string has to match the event name
  // in the clip, or the open point is never delivered.
  static const auto table = engine::AnimationMethodTable().Add(
      "OnChestOpenPointReached", &CoinChestAnimEventForwarder::OnChestOpenPointReached);
  return table;
}

void CoinChest::Fields(engine::FieldVisitor& v) {
  v("coinChestAnimator", coinChestAnimator);
  v("coinChestAnimEventForwarder", coinChestAnimEventForwarder);
  v("chestCollider", chestCollider);
  v("chestCoinPrefab", chestCoinPrefab);
  // Each is an object of its own; a few hundred is a shower, more is a fault.
  v("numberOfChestCoinsFormed", numberOfChestCoinsFormed, engine::IntRange(0, 500));
  v("chestOpenParticleEffects", chestOpenParticleEffects);
}

void CoinChest::OnCreate() {
  if (engine::Collider* collider = chestCollider.Get()) collider->SetEnabled(true);
  if (CoinChestAnimEventForwarder* forwarder = coinChestAnimEventForwarder.Get()) {
    forwarder->onChestOpenPointReached.AddListener(this, &CoinChest::HandleChestOpenPointReached);
  }
  chestOpenParticleSystems_.clear();
  for (const auto& ref : chestOpenParticleEffects) {
    engine::GameObject* effect = ref.Get();
    if (!effect) continue;
    // The effect objects are made active but their systems are held stopped and empty, so the open
    // point only has to call Play.
    effect->SetActive(true);
    for (engine::ParticleSystem* system :
         effect->GetComponentsInChildren<engine::ParticleSystem>(/*includeInactive=*/true)) {
      chestOpenParticleSystems_.emplace_back(system);
      system->Stop(engine::ParticleStopBehavior::StopEmittingAndClear);
    }
  }
}

void CoinChest::OnCollisionEnter(const engine::Collision& collision) {
  if (used_) return;
  engine::Collider* other = collision.collider.Get();
  CharacterCollider* characterCollider =
      other ? other->Owner().GetComponent<CharacterCollider>() : nullptr;
  if (!characterCollider) return;
  Character* character = characterCollider->OwningCharacter();
  if (!character) return;  // a visual shown without a character (menus)

  // Level 2 still bounces and level 3 strikes. Only a strike sets used_, which is why weak bumps
  // can repeat.
  if (character->CurrentLevel() > 2) {
    used_ = true;
    engine::EventWrapper<>* attackPoint = nullptr;
    if (auto& hook = WorldHooks::Of(GetEngine()).attackPointReached) attackPoint = hook(*character);
    if (attackPoint) {
      attackPoint->AddListener(this, &CoinChest::HandleAttackPointReached);
    } else {
      // No attack animation to wait for: the strike opens the chest at once.
      HandleAttackPointReached();
    }
  } else {
    if (engine::Animator* animator = coinChestAnimator.Get()) animator->SetTrigger("Wiggle");
    if (GameEvents* hub = GameEvents::SceneInstance()) hub->onTooWeakCoinChestHit.Invoke(this);
  }
  // Comes last so that the chest is already listening for the attack point when the character
  // learns of the hit and may begin its strike.
  characterCollider->InvokeCoinChestHit(this);
}

bool CoinChest::CanPlayOpening() {
  engine::Animator* animator = coinChestAnimator.Get();
  // The open point needs all three: an animator, a controller for it to run, and the forwarder
  // that carries the clip's event back to the chest.
  return animator && coinChestAnimEventForwarder && animator->Controller();
}

void CoinChest::HandleAttackPointReached() {
  // However often the attack point is raised, the opening starts once.
  if (chestOpenStarted_) return;
  chestOpenStarted_ = true;
  if (engine::Animator* animator = coinChestAnimator.Get()) animator->SetTrigger("Open");
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onCoinChestOpenStarted.Invoke(this);
  // Without an opening animation nothing would ever reach the open point.
  if (!CanPlayOpening()) HandleChestOpenPointReached();
}

void CoinChest::HandleChestOpenPointReached() {
  for (const auto& ref : chestOpenParticleSystems_) {
    if (engine::ParticleSystem* system = ref.Get()) system->Play();
  }
  engine::Engine& engine = GetEngine();
  const glm::vec3 origin = GetTransform().Position() + glm::vec3(0.0f, 3.0f, 0.0f);
  for (int i = 0; i < numberOfChestCoinsFormed; ++i) {
    SpawnOptions options;
    // Coins start on a sphere of radius 3 centred 3 above the chest, so the lowest possible start
    // is level with the chest's position and the highest is 6 above it.
    options.position = origin + OnUnitSphere(engine.GetRandom()) * 3.0f;
    engine::GameObject* copy = SpawnCopy(engine, chestCoinPrefab, options);
    if (!copy) return;  // the template is broken; the templates module said why
    if (i != 0) continue;
    if (ChestCollectedCoins* coin = copy->GetComponent<ChestCollectedCoins>()) {
      // Only the first coin carries the total, so it is shown once: 5 coins worth 1 each give 5.
      // The others keep -1.
      coin->SetTotalCoins(numberOfChestCoinsFormed * coin->NumberOfCoins());
    }
  }
}

}  // namespace game
