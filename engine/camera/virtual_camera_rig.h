#pragma once
// VirtualCameraRig: where one virtual camera wants to be this frame.
//
// Follow: the camera sits at the follow target plus an offset, in world
// axes, in the target's axes, or in the target's heading only (yaw). Look-at:
// it turns to face the look-at target plus an offset. Without a follow target
// it stays at its own authored position; without a look-at target it keeps
// its own authored rotation. Damping is in seconds: the time in which the
// camera closes all but 1% of the gap to where it wants to be, the same at
// any frame rate (0: no lag). The first update after Reset() snaps.
// Pure math; the VirtualCamera component feeds it target positions.
#include <optional>
#include <span>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/camera/camera_blend.h"
#include "engine/core/fields.h"

namespace engine {

enum class FollowSpace { World, Target, TargetHeading };
std::span<const std::string_view> EnumNames(FollowSpace);

struct VirtualCameraDef {
  glm::vec3 followOffset{0.0f, 5.0f, -10.0f};
  FollowSpace followSpace = FollowSpace::World;
  glm::vec3 positionDamping{0.0f};  // seconds, per world axis
  glm::vec3 lookAtOffset{0.0f};     // world axes
  float rotationDamping = 0.0f;     // seconds
  float fieldOfView = 50.0f;        // vertical, degrees

  void Fields(FieldVisitor& v) {
    v("followOffset", followOffset);
    v("followSpace", followSpace);
    v("positionDamping", positionDamping);
    v("lookAtOffset", lookAtOffset);
    v("rotationDamping", rotationDamping);
    v("fieldOfView", fieldOfView);
  }
};

struct CameraTargets {
  glm::vec3 ownPosition{0.0f};  // the camera's authored pose
  glm::quat ownRotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::optional<glm::vec3> followPosition;
  glm::quat followRotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::optional<glm::vec3> lookAtPosition;
};

// The fraction of the remaining gap to close this frame for a damping time.
float DampingFactor(float damping, float dt);

class VirtualCameraRig {
 public:
  CameraPose Update(const VirtualCameraDef& def, const CameraTargets& targets, float dt);
  void Reset() { valid_ = false; }
  const CameraPose& Pose() const { return pose_; }

 private:
  CameraPose pose_;
  bool valid_ = false;
};

}  // namespace engine
