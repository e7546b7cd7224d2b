#pragma once
// VirtualCamera: one shot the CameraBrain can show (see camera.h).
//
// Authored fields: "priority" (default 10), "follow" and "lookAt" (object
// paths), and the rig's "followOffset", "followSpace", "positionDamping",
// "lookAtOffset", "rotationDamping", "fieldOfView". Enabled on an active
// object it is a candidate; its activation order (for equal priorities) is
// the moment it last became one. A follow or look-at target that is
// destroyed reads as none: the shot holds where it was.
#include <cstdint>

#include "engine/camera/virtual_camera_rig.h"
#include "engine/core/component.h"

namespace engine {

class VirtualCamera : public Component {
 public:
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  int Priority() const { return priority_; }
  void SetPriority(int priority) { priority_ = priority; }
  GameObject* Follow() const { return follow_.Get(); }
  void SetFollow(GameObject* target) { follow_.Reset(target); }
  GameObject* LookAt() const { return lookAt_.Get(); }
  void SetLookAt(GameObject* target) { lookAt_.Reset(target); }
  VirtualCameraDef& Def() { return def_; }

  // Shown by a brain, alone or in a blend.
  bool IsLive() const;
  std::uint64_t ActivationOrder() const { return activationOrder_; }
  // Where the shot is this frame.
  const CameraPose& State() const { return rig_.Pose(); }

  // Called by the camera system each frame.
  void UpdateRig(float dt);

 private:
  int priority_ = 10;
  Ref<GameObject> follow_;
  Ref<GameObject> lookAt_;
  VirtualCameraDef def_;
  VirtualCameraRig rig_;
  std::uint64_t activationOrder_ = 0;
};

}  // namespace engine
