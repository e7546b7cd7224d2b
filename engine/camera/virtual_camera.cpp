/*
 * Links one shot to the camera system: enabling and disabling add it and remove it as a candidate,
 * and each UpdateRig call passes target positions to the rig and writes the resulting pose back to
 * the transform.
 */
#include "engine/camera/virtual_camera.h"

#include "engine/camera/camera_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {

void VirtualCamera::Fields(FieldVisitor& v) {
  v("priority", priority_);
  v("follow", follow_);
  v("lookAt", lookAt_);
  def_.Fields(v);
}

void VirtualCamera::OnEnable() {
  CameraSystem& system = CameraSystem::Of(GetEngine());
  activationOrder_ = system.NextActivationOrder();
  rig_.Reset();  // a shot coming on starts where it wants to be
  system.Add(*this);
}

void VirtualCamera::OnDisable() {
  if (CameraSystem* system = GetEngine().GetModule<CameraSystem>()) system->Remove(*this);
}

bool VirtualCamera::IsLive() const {
  const CameraSystem* system = GetEngine().GetModule<CameraSystem>();
  return system && system->IsLive(*this);
}

void VirtualCamera::UpdateRig(float dt) {
  Transform& t = GetTransform();
  CameraTargets targets;
  // The transform holds the pose written by the last call, so without a follow target the shot
  // stays at its last position, not at the one it had before following.
  targets.ownPosition = t.Position();
  targets.ownRotation = t.Rotation();
  if (GameObject* follow = follow_.Get()) {
    targets.followPosition = follow->GetTransform().Position();
    targets.followRotation = follow->GetTransform().Rotation();
  }
  if (GameObject* lookAt = lookAt_.Get())
    targets.lookAtPosition = lookAt->GetTransform().Position();
  const CameraPose& pose = rig_.Update(def_, targets, dt);
  t.SetPosition(pose.position);
  t.SetRotation(pose.rotation);
}

}  // namespace engine
