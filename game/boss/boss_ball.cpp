/*
 * Rolls a ball along the runner path from its far end towards its start, bouncing on the ground
 * until it is destroyed or hits the player. Movement is split: each fixed step writes x and z from
 * the spline position, while the rigidbody owns the height. Collision callbacks keep a list of
 * ground contacts, which the fixed step reads to repeat bounces. A hit on the player during the
 * runner state ends the rolling for good and hands the ball over to physics for its last flight.
 */
#include "game/boss/boss_ball.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/base/random.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render_components.h"
#include "engine/spline/spline_component.h"
#include "game/character/character.h"
#include "game/core/game_settings.h"
#include "game/level/runner_segment.h"
#include "game/world/world_support.h"

namespace game {

namespace {

constexpr std::string_view kBallLayer = "Ball";

// The runner path, or nullptr when the level has none (or an empty one).
engine::SplineComponent* RunnerPath() {
  // Looked up afresh at each use, so a path that goes away later stops the rolling without leaving
  // a stale pointer.
  RunnerSegment* runner = RunnerSegment::SceneInstance();
  engine::SplineComponent* path = runner ? runner->RunnerPathSpline() : nullptr;
  return path && !path->Path().Empty() ? path : nullptr;
}

// Uniform on the unit sphere, from two draws.
glm::vec3 RandomUnitVector(engine::Random& random) {
  // An even height combined with an even angle covers a sphere evenly. A z of 0.6 leaves a ring of
  // radius 0.8. The max keeps a rounding error near the poles from putting a negative number under
  // the root.
  const float z = random.Range(-1.0f, 1.0f);
  const float angle = random.Range(0.0f, glm::two_pi<float>());
  const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {ring * std::cos(angle), ring * std::sin(angle), z};
}

bool IsRunnerGround(const engine::Collider& collider) {
  return collider.Owner().GetComponent<RunnerGround>() != nullptr;
}

bool RunnerStateEnabled(engine::Engine& engine) {
  const CharacterHooks& hooks = CharacterHooks::Of(engine);
  // An unfilled hook reads as not running, and player contacts are then ignored.
  return hooks.isRunnerStateEnabled && hooks.isRunnerStateEnabled();
}

}  // namespace

void BossBall::Fields(engine::FieldVisitor& v) {
  v("radius", radius);
  v("gravity", gravity);
  v("bounceUpwardMinVelocity", bounceUpwardMinVelocity);
  v("bounceUpwardMaxVelocity", bounceUpwardMaxVelocity);
  v("colorChangeMeshRenderers", colorChangeMeshRenderers);
}

void BossBall::OnCreate() {
  GameEvents* hub = GameEvents::SceneInstance();
  if (!hub) return;
  hub->onBossFightStarted.AddListener(this, &BossBall::HandleBossFightStarted);
  hub->onBossBallColorChanged.AddListener(this, &BossBall::HandleBossBallColorChanged);
}

void BossBall::OnStart() {
  engine::Engine& engine = GetEngine();
  engine::Transform& t = GetTransform();
  if (engine::SplineComponent* path = RunnerPath()) {
    const glm::vec3 position = t.Position();
    const engine::SplineSample sample = path->Project(position);
    // Only the signed sideways distance of the placed ball is kept: 2 units to the right of the
    // path gives 2. Its place along the path is dropped, as the next line starts it at the end.
    spineHorizontalOffset_ = glm::dot(sample.right, position - sample.position);
    currentSplinePercent_ = 1.0;  // it rolls in from the boss's end
    onPath_ = true;
  } else {
    engine.GetLog().Error(fmt::format(
        "boss: ball \"{}\" found no runner path; it stays where it is", Owner().Name()));
  }

  if (radius > 0.0f) {
    // The scale is the diameter, so a radius of 0.5 gives a scale of 1.
    t.SetLocalScale(glm::vec3(2.0f * radius));
  } else {
    engine.GetLog().Error(fmt::format(
        "boss: ball \"{}\" has radius {}; it keeps the template's size", Owner().Name(), radius));
  }

  rigidbody_.Reset(GetComponent<engine::Rigidbody>());
  if (engine::Rigidbody* body = rigidbody_.Get()) {
    // Physics moves the ball only up and down; the path moves it along.
    body->constraints.freezePositionX = true;
    body->constraints.freezePositionZ = true;
  } else {
    engine.GetLog().Error(
        fmt::format("boss: ball \"{}\" has no Rigidbody; it cannot bounce", Owner().Name()));
  }

  const int layer = LayerNamed(engine, kBallLayer);
  if (layer >= 0) {
    Owner().layer = layer;
  } else {
    engine.GetLog().Error(
        fmt::format("boss: no physics layer \"{}\" for ball \"{}\"", kBallLayer, Owner().Name()));
  }
}

void BossBall::OnFixedUpdate() {
  // Contacts with the floor that went on through the last step.
  for (GroundContact& contact : groundContacts_) {
    if (!contact.collider) continue;
    if (contact.fresh) {
      contact.fresh = false;
    } else {
      Bounce(BounceReport::Silent);
    }
  }
  RollAlongPath();
}

// Places the ball at the percentage left by the last step, then moves that percentage on for the
// next one. The first step therefore puts it at the very end of the path.
void BossBall::RollAlongPath() {
  engine::SplineComponent* path = onPath_ ? RunnerPath() : nullptr;
  RunnerSegment* runner = RunnerSegment::SceneInstance();
  if (!path || !runner) return;

  const engine::SplineSample sample = path->Evaluate(currentSplinePercent_);
  const glm::vec3 onPath = sample.position + sample.right * spineHorizontalOffset_;
  engine::Transform& t = GetTransform();
  // The height is read back and kept, since bounces and gravity decide it.
  t.SetPosition(glm::vec3(onPath.x, t.Position().y, onPath.z));

  // The ball goes at the end of the frame; this step still moves it on.
  if (currentSplinePercent_ <= runner->BossBallsDestroySplinePercentage()) {
    GetEngine().Destroy(Owner());
  }

  const GameSettings* settings = WorldSettings();
  // Without settings the speed is 0 and the ball bounces on the spot.
  const float speed = settings ? settings->BossBallSpeed() : 0.0f;
  // Travel takes a distance, not a percentage: at a speed of 10 and a step of 0.02 seconds the
  // ball goes 0.2 units back along the path.
  currentSplinePercent_ =
      path->Travel(currentSplinePercent_, speed * GetEngine().GetTime().fixedDeltaTime,
                   engine::SplineDirection::Backward);

  // A positive gravity value pulls down.
  if (engine::Rigidbody* body = rigidbody_.Get()) body->AddForce(glm::vec3(0.0f, -gravity, 0.0f));
}

void BossBall::Bounce(BounceReport report) {
  engine::Random& random = GetEngine().GetRandom();
  const float upward = random.Range(bounceUpwardMinVelocity, bounceUpwardMaxVelocity);
  const glm::vec3 spinAxis = RandomUnitVector(random);
  if (engine::Rigidbody* body = rigidbody_.Get()) {
    // The velocity is replaced, not added to, so the height of a bounce depends on the random draw
    // and not on how fast the ball fell.
    body->SetVelocity(glm::vec3(0.0f, upward, 0.0f));
    body->AddTorque(spinAxis * kBounceTorque);
  }
  if (report == BounceReport::RaiseEvent) {
    if (GameEvents* hub = GameEvents::SceneInstance()) hub->onBossBallHitRunnerGround.Invoke(this);
  }
}

void BossBall::OnCollisionEnter(const engine::Collision& collision) {
  // Collisions reach a disabled ball too: once knocked away it is done.
  if (used_) return;
  const engine::Collider* other = collision.collider.Get();
  if (!other) return;

  // The ground is tested first and returns, so one collider never counts as both ground and
  // player.
  if (IsRunnerGround(*other)) {
    groundContacts_.push_back({collision.collider, /*fresh=*/true});
    Bounce(BounceReport::RaiseEvent);
    return;
  }
  if (IsPlayerCollider(*other) && RunnerStateEnabled(GetEngine())) KnockAway(*other);
}

void BossBall::OnCollisionExit(const engine::Collision& collision) {
  // The raw pointer is only compared, never followed. Entries whose collider no longer exists are
  // dropped along the way.
  const engine::Collider* other = collision.collider.Raw();
  std::erase_if(groundContacts_, [other](const GroundContact& contact) {
    return !contact.collider || contact.collider.Raw() == other;
  });
}

void BossBall::KnockAway(const engine::Collider& playerCollider) {
  // Set first, since it is what keeps later collisions from bouncing the ball or hitting the
  // player twice.
  used_ = true;
  SetEnabled(false);  // no more rolling along the path
  StartSequence(DestroyAfter(kKnockedAwayLifetime));

  const Character* character = CharacterOfCollider(playerCollider);
  const float characterX = character ? character->GetTransform().Position().x
                                     : playerCollider.Owner().GetTransform().Position().x;
  const float ballX = GetTransform().Position().x;
  engine::Random& random = GetEngine().GetRandom();
  // Always sideways away from the character, up, and on ahead of it.
  const float x = characterX > ballX ? random.Range(-10.0f, 0.0f) : random.Range(0.0f, 10.0f);
  const float y = random.Range(1.0f, 10.0f);
  const GameSettings* settings = WorldSettings();
  // Twice the run speed keeps the ball ahead of the runner: a speed of 6 gives 12.
  const float z = 2.0f * (settings ? settings->RunnerSectionPlayerRunSpeed() : 0.0f);

  if (engine::Rigidbody* body = rigidbody_.Get()) {
    // The locks must go before the velocity is set, or the ball could only move up and down.
    body->constraints.freezePositionX = false;
    body->constraints.freezePositionY = false;
    body->constraints.freezePositionZ = false;
    body->SetVelocity(glm::vec3(x, y, z));
  }
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onBossBallHitPlayer.Invoke();
}

engine::Sequence BossBall::DestroyAfter(float seconds) {
  co_await engine::Seconds(seconds);
  GetEngine().Destroy(Owner());
}

void BossBall::HandleBossFightStarted() {
  // No ball outlasts the runner section once the fight begins.
  GetEngine().Destroy(Owner());
}

void BossBall::HandleBossBallColorChanged(Color color) {
  for (const engine::Ref<engine::MeshRenderer>& ref : colorChangeMeshRenderers) {
    // A reference whose renderer is gone is skipped, and the others are still coloured.
    if (engine::MeshRenderer* renderer = ref.Get()) renderer->SharedMaterial()->SetBaseColor(color);
  }
}

// Undoes the registrations from OnCreate, so the hub does not call into a destroyed ball. A
// listener added there needs its removal here; the hub itself may already be gone.
void BossBall::OnDestroy() {
  GameEvents* hub = GameEvents::SceneInstance();
  if (!hub) return;
  hub->onBossFightStarted.RemoveListener(this, &BossBall::HandleBossFightStarted);
  hub->onBossBallColorChanged.RemoveListener(this, &BossBall::HandleBossBallColorChanged);
}

}  // namespace game
