/*
 * Turns a shot's settings and target positions into a camera pose, easing from the pose kept from
 * the last update.
 */
#include "engine/camera/virtual_camera_rig.h"

#include <array>
#include <cmath>

#include "engine/animation/tween.h"
#include "engine/core/transform.h"

namespace engine {

std::span<const std::string_view> EnumNames(FollowSpace) {
  static constexpr std::array<std::string_view, 3> kNames = {"World", "Target", "TargetHeading"};
  return kNames;
}

float DampingFactor(float damping, float dt) {
  // Written as a negated test so that a NaN damping also gives 1, which means no lag.
  if (!(damping > 0.0f)) return 1.0f;
  if (!(dt > 0.0f)) return 0.0f;
  // With damping 1 and dt 0.5, 0.01^0.5 is 0.1, so the step closes 0.9 of the gap. Two such steps
  // leave 0.1 * 0.1 = 0.01, the same as one step of a full second.
  return 1.0f - std::pow(0.01f, dt / damping);
}

namespace {

glm::quat Heading(const glm::quat& rotation) {
  glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
  forward.y = 0.0f;
  // A target facing straight up or down has no horizontal direction to keep, so the offset falls
  // back to world axes.
  if (glm::length(forward) < 1e-6f) return glm::quat(1, 0, 0, 0);
  return LookRotation(forward);
}

}  // namespace

CameraPose VirtualCameraRig::Update(const VirtualCameraDef& def, const CameraTargets& targets,
                                    float dt) {
  glm::vec3 position = targets.ownPosition;
  if (targets.followPosition) {
    glm::vec3 offset = def.followOffset;
    if (def.followSpace == FollowSpace::Target) offset = targets.followRotation * offset;
    if (def.followSpace == FollowSpace::TargetHeading)
      offset = Heading(targets.followRotation) * offset;
    position = *targets.followPosition + offset;
  }
  if (valid_ && targets.followPosition) {
    for (int axis = 0; axis < 3; ++axis) {
      const float f = DampingFactor(def.positionDamping[axis], dt);
      position[axis] = pose_.position[axis] + (position[axis] - pose_.position[axis]) * f;
    }
  }

  glm::quat rotation = targets.ownRotation;
  if (targets.lookAtPosition) {
    const glm::vec3 toTarget = *targets.lookAtPosition + def.lookAtOffset - position;
    if (glm::length(toTarget) > 1e-6f) {
      rotation = LookRotation(toTarget);
    } else if (valid_) {
      // The camera sits on the point it should face, which gives no direction, so the last
      // rotation is kept.
      rotation = pose_.rotation;
    }
    if (valid_)
      rotation = Interpolate(pose_.rotation, rotation, DampingFactor(def.rotationDamping, dt));
  }

  pose_.position = position;
  pose_.rotation = rotation;
  pose_.fieldOfView = def.fieldOfView;
  valid_ = true;
  return pose_;
}

}  // namespace engine
