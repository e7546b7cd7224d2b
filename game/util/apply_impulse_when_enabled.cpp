/*
 * Turns each enabling into a push on the Rigidbody looked up once at creation; without a
 * Rigidbody, enabling does nothing.
 */
#include "game/util/apply_impulse_when_enabled.h"

#include "engine/core/game_object.h"

namespace game {

void ApplyImpulseWhenEnabled::Fields(engine::FieldVisitor& v) {
  v("impulse", impulse);
}

void ApplyImpulseWhenEnabled::OnCreate() {
  impulseRigidbody_.Reset(GetComponent<engine::Rigidbody>());
}

void ApplyImpulseWhenEnabled::OnEnable() {
  engine::Rigidbody* body = impulseRigidbody_.Get();
  if (!body) return;
  const engine::Transform& t = GetTransform();
  // For an object whose right axis points up in the world, an impulse of (2, 0, 0) pushes upwards.
  body->AddForce(t.Right() * impulse.x, engine::ForceMode::Impulse);
  body->AddForce(t.Up() * impulse.y, engine::ForceMode::Impulse);
  body->AddForce(t.Forward() * impulse.z, engine::ForceMode::Impulse);
}

}  // namespace game
