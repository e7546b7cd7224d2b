#pragma once
// RunnerCamera: a follow camera that trails the player and rises with its
// health. Put it on an object that stays active for the whole level (it
// hears of the level start and of every health change), and make the
// bridge's virtual camera a child of that object with no offset and no
// follow or look-at target: the camera brain then films what this component
// sets up.
//
// Each frame, after the player has moved, an aim point is placed at the
// player plus `offset` in the player's own axes, raised by the health height
// (heightPerHealth per point of health up to the maximum health, at most
// maxHeightFromHealth); it looks level at the player, tilted down by `pitch`
// degrees. The camera closes on the aim point's position and rotation at
// positionDamping and rotationDamping per second.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace game {

class Character;
class PlayerCharacter;

// The aim point for a followed pose: where the camera wants to be and how
// it wants to look.
struct RunnerCameraAim {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};
RunnerCameraAim ComputeRunnerCameraAim(const glm::vec3& targetPosition,
                                       const glm::quat& targetRotation, const glm::vec3& offset,
                                       float healthHeight, float pitchDegrees,
                                       const glm::quat& fallbackRotation);

class RunnerCamera : public engine::Component {
 public:
  // --- Authored ---
  glm::vec3 offset{0.0f, 6.0f, -10.0f};  // in the target's own axes
  float pitch = 0.0f;                    // degrees, positive tilts down
  float positionDamping = 5.0f;          // per second
  float rotationDamping = 5.0f;          // per second
  float heightPerHealth = 0.0f;          // world units per point of health
  float maxHeightFromHealth = 0.0f;      // world units
  // The player whose health raises the camera; when empty, the level
  // manager's (or the scene's).
  engine::Ref<PlayerCharacter> playerCharacter;

  // --- State ---
  engine::Ref<engine::GameObject> targetTransform;  // the aim point, made on creation
  float totalHealthHeight = 1.0f;
  engine::Ref<engine::GameObject> followTarget;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnLateUpdate() override;

 private:
  void HandleCharacterHealthUpdated(Character* character);
  void HandleLevelGenerationComplete();
  PlayerCharacter* Player();
};

}  // namespace game
