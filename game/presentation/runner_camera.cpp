/*
 * Moves the camera towards an aim point worked out afresh each frame from the followed object's
 * pose. ComputeRunnerCameraAim holds the pure geometry, and OnLateUpdate feeds it the live values
 * and eases the camera after the result. Two events supply its state: a health change sets
 * totalHealthHeight, and the end of level generation sets followTarget, before which the camera
 * stays where it is.
 */
#include "game/presentation/runner_camera.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"
#include "game/flow/level_manager.h"

namespace game {

namespace {
constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};
}  // namespace

RunnerCameraAim ComputeRunnerCameraAim(const glm::vec3& targetPosition,
                                       const glm::quat& targetRotation, const glm::vec3& offset,
                                       float healthHeight, float pitchDegrees,
                                       const glm::quat& fallbackRotation) {
  RunnerCameraAim aim;
  const glm::vec3 right = targetRotation * glm::vec3(1.0f, 0.0f, 0.0f);
  const glm::vec3 up = targetRotation * glm::vec3(0.0f, 1.0f, 0.0f);
  const glm::vec3 forward = targetRotation * glm::vec3(0.0f, 0.0f, 1.0f);
  // The offset turns with the target, but the health height is added along world up. An unrotated
  // target at the origin with offset (0, 6, -10) and health height 2 gives (0, 8, -10), and the
  // level look is then (0, 0, 10).
  aim.position = targetPosition + right * offset.x + up * offset.y + forward * offset.z +
                 kWorldUp * healthHeight;
  // A level look: at the target taken at the aim point's own height.
  const glm::vec3 levelTarget(targetPosition.x, aim.position.y, targetPosition.z);
  const glm::vec3 look = levelTarget - aim.position;
  const glm::quat level = glm::length(look) > 1e-6f ? engine::LookRotation(look) : fallbackRotation;
  // Multiplying on the right tilts about the camera's own x axis, after the level look; on the
  // left it would tilt about the world's.
  aim.rotation = level * glm::angleAxis(glm::radians(pitchDegrees), glm::vec3(1.0f, 0.0f, 0.0f));
  return aim;
}

void RunnerCamera::Fields(engine::FieldVisitor& v) {
  v("offset", offset);
  v("pitch", pitch);
  v("positionDamping", positionDamping);
  v("rotationDamping", rotationDamping);
  v("heightPerHealth", heightPerHealth);
  v("maxHeightFromHealth", maxHeightFromHealth);
  v("playerCharacter", playerCharacter);
}

void RunnerCamera::OnCreate() {
  targetTransform.Reset(&GetEngine().CreateGameObject("RunnerCameraTarget", &Owner()));
  if (PlayerCharacter* player = Player()) {
    player->onCharacterHealthUpdated.AddListener(this, &RunnerCamera::HandleCharacterHealthUpdated);
  }
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onLevelGenerationComplete.AddListener(this, &RunnerCamera::HandleLevelGenerationComplete);
  }
}

PlayerCharacter* RunnerCamera::Player() {
  // Searches again on each call until a player is found, then keeps it.
  if (!playerCharacter) playerCharacter.Reset(FindPlayerCharacter());
  return playerCharacter.Get();
}

void RunnerCamera::HandleLevelGenerationComplete() {
  if (PlayerCharacter* player = Player()) followTarget.Reset(&player->Owner());
}

void RunnerCamera::HandleCharacterHealthUpdated(Character* character) {
  if (!character) return;
  // Health above the maximum adds no height: at 0.1 per point, 30 health with a maximum of 20
  // gives 2. The cap maxHeightFromHealth is applied later, in OnLateUpdate.
  const int health = std::min(character->CurrentHealth(), character->MaxHealth());
  totalHealthHeight = heightPerHealth * static_cast<float>(health);
}

void RunnerCamera::OnLateUpdate() {
  engine::GameObject* target = followTarget.Get();
  engine::GameObject* aimPoint = targetTransform.Get();
  if (!target || !aimPoint) return;
  const engine::Transform& followed = target->GetTransform();
  engine::Transform& aim = aimPoint->GetTransform();
  const RunnerCameraAim wanted = ComputeRunnerCameraAim(
      followed.Position(), followed.Rotation(), offset,
      std::min(totalHealthHeight, maxHeightFromHealth), pitch, aim.Rotation());
  aim.SetPosition(wanted.position);
  aim.SetRotation(wanted.rotation);

  const float dt = GetEngine().GetTime().deltaTime;
  engine::Transform& camera = GetTransform();
  // The share of the remaining way covered this frame. Damping 5 at 0.02 seconds gives 0.1, a
  // tenth; a 0.5 second frame gives 2.5, which the clamp cuts to 1 so the camera lands on the aim
  // point instead of overshooting.
  const float move = std::clamp(positionDamping * dt, 0.0f, 1.0f);
  const float turn = std::clamp(rotationDamping * dt, 0.0f, 1.0f);
  camera.SetPosition(glm::mix(camera.Position(), wanted.position, move));
  camera.SetRotation(glm::slerp(camera.Rotation(), wanted.rotation, turn));
}

}  // namespace game
