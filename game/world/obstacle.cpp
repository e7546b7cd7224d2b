/*
 * Reacts to the player's first contact and then switches itself off. The hit frees the particle
 * effect from the obstacle, optionally starts a timed removal, and announces the obstacle to
 * listeners, who read its values through the pointer.
 */
#include "game/world/obstacle.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/haptics/haptics.h"
#include "engine/physics/collision.h"
#include "game/core/dvr.h"
#include "game/core/game_events.h"
#include "game/world/world_support.h"

namespace game {

void Obstacle::Fields(engine::FieldVisitor& v) {
  v("instantKill", instantKill);
  v("damage", damage);
  v("isBossBall", isBossBall);
  v("destroyOnHit", destroyOnHit);
  v("destroyOnHitTime", destroyOnHitTime);
  v("hitParticleEffect", hitParticleEffect);
  v("hitAudio", hitAudio);
  v("hitHaptic", hitHaptic);
}

int Obstacle::Damage() const {
  if (!isBossBall) return damage;
  // The product is formed in double, then rounded, and only then made an int. With a multiplier of
  // 1.5, damage 3 gives 4.5 and so 4, while damage 5 gives 7.5 and so 8.
  return SaturatingInt(
      std::nearbyint(static_cast<double>(damage) * DVR::BOSS_BALLS_DAMAGE_MULTIPLIER));
}

void Obstacle::OnCreate() {
  if (engine::GameObject* effect = hitParticleEffect.Get()) effect->SetActive(false);
}

void Obstacle::OnCollisionEnter(const engine::Collision& collision) {
  // Several colliders of the player may touch in one step: the first counts.
  if (used_) return;
  const engine::Collider* other = collision.collider.Get();
  if (!other || !IsPlayerCollider(*other)) return;
  used_ = true;
  SetEnabled(false);
  if (destroyOnHit) StartSequence(DestroyAfter(destroyOnHitTime));
  if (engine::GameObject* effect = hitParticleEffect.Get()) {
    // Detached before it is shown, so the effect stays in place and is not destroyed along with
    // the obstacle.
    effect->SetParent(nullptr, /*worldPositionStays=*/true);
    // The identity rotation, w first, makes the effect play upright however the obstacle is
    // turned.
    effect->GetTransform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    effect->SetActive(true);
  }
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onPlayerHitObstacle.Invoke(this);
}

engine::Sequence Obstacle::DestroyAfter(float seconds) {
  co_await engine::Seconds(seconds);
  GetEngine().Destroy(Owner());
}

}  // namespace game
