/*
 * Moves a missile backward along the runner path in fixed steps and ends it on one of three
 * occasions. OnStart measures the sideways offset once and sets onPath_, without which
 * OnFixedUpdate does nothing. Each step places the missile at the current percent, checks for the
 * end, and only then works out the percent for the next step. Contacts and the boss fight's start
 * can remove it at any point on the way.
 */
#include "game/world/missile.h"

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/physics/collision.h"
#include "game/character/character.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/level/runner_segment.h"
#include "game/world/world_support.h"

namespace game {

namespace {
engine::SplineComponent* RunnerPath() {
  RunnerSegment* runner = RunnerSegment::SceneInstance();
  engine::SplineComponent* path = runner ? runner->RunnerPathSpline() : nullptr;
  // A spline with an empty path is treated as no path, so callers need only test for null.
  return path && !path->Path().Empty() ? path : nullptr;
}
}  // namespace

void Missile::OnCreate() {
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onBossFightStarted.AddListener(this, &Missile::HandleBossFightStarted);
  }
}

void Missile::OnStart() {
  engine::SplineComponent* path = RunnerPath();
  if (!path) {
    GetEngine().GetLog().Error(fmt::format(
        "world: missile \"{}\" found no runner path; it stays where it is", Owner().Name()));
    return;
  }
  const glm::vec3 position = GetTransform().Position();
  const engine::SplineSample sample = path->Project(position);
  // Signed distance along the path's right vector: with right along +x and the centre line at x =
  // 0, a missile placed at x = 2 gets 2 and one at x = -2 gets -2.
  spineHorizontalOffset_ = glm::dot(sample.right, position - sample.position);
  // Only the sideways offset and height come from the placement; the first physics step moves the
  // missile to the far end.
  currentSplinePercent_ = 1.0;  // it rolls in from the far end
  onPath_ = true;
}

void Missile::OnFixedUpdate() {
  if (!onPath_) return;
  engine::SplineComponent* path = RunnerPath();
  RunnerSegment* runner = RunnerSegment::SceneInstance();
  if (!path || !runner) return;
  const engine::SplineSample sample = path->Evaluate(currentSplinePercent_);
  const glm::vec3 onPath = sample.position + sample.right * spineHorizontalOffset_;
  engine::Transform& t = GetTransform();
  t.SetPosition(glm::vec3(onPath.x, t.Position().y, onPath.z));
  if (currentSplinePercent_ <= runner->BossBallsDestroySplinePercentage()) {
    GetEngine().Destroy(Owner());
    return;
  }
  const GameSettings* settings = WorldSettings();
  // Without settings the speed is 0 and the missile stays at its current percent.
  const float speed = settings ? settings->bossBallSpeed : 0.0f;
  // Travel takes a distance, not a percent: a speed of 10 with a 0.02 s step moves 0.2 units back
  // along the path.
  currentSplinePercent_ =
      path->Travel(currentSplinePercent_, speed * GetEngine().GetTime().fixedDeltaTime,
                   engine::SplineDirection::Backward);
}

void Missile::OnCollisionEnter(const engine::Collision& collision) {
  if (used_) return;
  const engine::Collider* other = collision.collider.Get();
  if (!other || !IsPlayerCollider(*other)) return;
  const CharacterHooks& hooks = CharacterHooks::Of(GetEngine());
  // A contact outside the runner state returns before used_ is set, so a later contact can still
  // count.
  if (!hooks.isRunnerStateEnabled || !hooks.isRunnerStateEnabled()) return;
  used_ = true;
  SetEnabled(false);
  GetEngine().Destroy(Owner());
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onBossBallHitPlayer.Invoke();
}

void Missile::HandleBossFightStarted() {
  GetEngine().Destroy(Owner());
}

}  // namespace game
