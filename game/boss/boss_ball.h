#pragma once
// BossBall: a ball rolling back along the bridge from the boss's end towards
// the player while the level runs. It keeps the sideways offset from the
// runner path it was dropped at (its lane) and its own height: physics only
// moves it up and down, and each touch of the bridge floor (RunnerGround)
// throws it up again with a spin, raising onBossBallHitRunnerGround on the
// first touch of a contact.
//
// It does no damage itself: its template carries an Obstacle (with the
// boss-ball flag) that costs the player health. During the bridge phase a
// ball that hits the player is knocked away to the side and ahead, raises
// onBossBallHitPlayer and goes 3 seconds later. A ball is removed when it
// reaches the runner segment's boss-ball destroy point near the start of the
// bridge, and every ball goes when the boss fight starts.
//
// The ball sits on the root of its template, beside its Rigidbody and
// SphereCollider; the template is built one unit across (it is scaled to
// 2 x radius when it starts).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/core/game_events.h"

namespace engine {
class Collider;
class MeshRenderer;
class Rigidbody;
struct Collision;
}  // namespace engine

namespace game {

class BossBall : public engine::Component {
 public:
  // Seconds a ball knocked away by the player flies before it goes.
  static constexpr float kKnockedAwayLifetime = 3.0f;
  // Strength of the spin each bounce adds (newton-metres, along a random axis).
  static constexpr float kBounceTorque = 100.0f;

  // --- Authored ---
  float radius = 0.5f;
  float gravity = 0.0f;  // extra downward force each physics step, newtons
  float bounceUpwardMinVelocity = 0.0f;
  float bounceUpwardMaxVelocity = 0.0f;
  // Recoloured together by onBossBallColorChanged: the change goes to their
  // shared material, so every ball drawn with it changes.
  std::vector<engine::Ref<engine::MeshRenderer>> colorChangeMeshRenderers;

  void Fields(engine::FieldVisitor& v) override;

  // --- Run time ---
  // Where along the runner path the ball is, 0 (start) to 1 (the boss's end).
  double CurrentSplinePercent() const { return currentSplinePercent_; }
  // Sideways offset from the path, along the path's right vector.
  float SpineHorizontalOffset() const { return spineHorizontalOffset_; }
  engine::Rigidbody* BallRigidbody() const { return rigidbody_.Get(); }
  // The ball has hit the player and been knocked away.
  bool Used() const { return used_; }

  void OnCreate() override;
  void OnStart() override;
  void OnFixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
  void OnDestroy() override;

 private:
  enum class BounceReport { RaiseEvent, Silent };

  void RollAlongPath();
  void Bounce(BounceReport report);
  void KnockAway(const engine::Collider& playerCollider);
  engine::Sequence DestroyAfter(float seconds);

  void HandleBossFightStarted();
  void HandleBossBallColorChanged(Color color);

  double currentSplinePercent_ = 1.0;
  float spineHorizontalOffset_ = 0.0f;
  engine::Ref<engine::Rigidbody> rigidbody_;
  bool used_ = false;
  bool onPath_ = false;  // the runner path was found when the ball started
  // The bridge floor colliders the ball touches now. The physics reports
  // only the start and end of a contact, so a contact that goes on past the
  // step it began in is bounced again at the start of each later step.
  struct GroundContact {
    engine::Ref<engine::Collider> collider;
    bool fresh = true;  // began in the step just run
  };
  std::vector<GroundContact> groundContacts_;
};

}  // namespace game
