#pragma once
// Obstacle: anything on the island or the bridge that hurts (or kills) the
// player who runs into it, once. It raises onPlayerHitObstacle; the
// character takes the damage (every obstacle that does not kill costs the
// settings' BossBallDamage), the audio and haptics play the obstacle's own
// sound and haptic. Boss balls are obstacles too.
//
// The Obstacle must sit on the object of its colliders (or on a body), so it
// hears their contacts.
#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/haptics/haptic_type.h"

namespace engine {
struct Collision;
}

namespace game {

class Obstacle : public engine::Component {
 public:
  // --- Authored ---
  bool instantKill = false;
  int damage = 1;
  bool isBossBall = false;
  bool destroyOnHit = false;
  float destroyOnHitTime = 0.0f;                      // seconds after the hit
  engine::Ref<engine::GameObject> hitParticleEffect;  // an effect object under the obstacle
  engine::TemplateRef hitAudio;                       // a one-shot sound template
  engine::HapticType hitHaptic = engine::HapticType::None;

  void Fields(engine::FieldVisitor& v) override;

  bool InstantKill() const { return instantKill; }
  // `damage`, times BOSS_BALLS_DAMAGE_MULTIPLIER (rounded to the nearest
  // integer, halves to even) for a boss ball. The character does not use it.
  int Damage() const;
  const engine::TemplateRef& HitAudio() const { return hitAudio; }
  engine::HapticType HitHaptic() const { return hitHaptic; }
  bool Used() const { return used_; }

  void OnCreate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Sequence DestroyAfter(float seconds);

  bool used_ = false;
};

}  // namespace game
