/*
 * Hands the virtual cameras' poses to the director each frame, puts the resulting pose on its own
 * object and Camera, then raises the events. The director knows cameras only by id, so the brain
 * keeps a map from ids back to components for its listeners.
 */
#include "engine/camera/camera_brain.h"

#include "engine/camera/camera.h"
#include "engine/camera/camera_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {

void CameraBrain::Fields(FieldVisitor& v) {
  v("blends", director_.blends);
  v("ignoreTimeScale", ignoreTimeScale_);
}

void CameraBrain::OnEnable() {
  CameraSystem::Of(GetEngine()).Add(*this);
}

void CameraBrain::OnDisable() {
  // Looks the module up without Of, which would install a camera system just to remove this brain
  // from it.
  if (CameraSystem* system = GetEngine().GetModule<CameraSystem>()) system->Remove(*this);
}

VirtualCamera* CameraBrain::Known(CameraId id) const {
  auto it = known_.find(id);
  return it == known_.end() ? nullptr : it->second.Get();
}

VirtualCamera* CameraBrain::ActiveVirtualCamera() const {
  return Known(director_.ActiveCamera());
}

void CameraBrain::Step(std::span<VirtualCamera* const> candidates, float scaledDt,
                       float unscaledDt) {
  // The entry of a camera that is gone stays while the director still shows it as part of a blend.
  std::erase_if(known_, [this](const auto& entry) {
    return !entry.second && !director_.IsLive(entry.first);
  });
  candidates_.clear();
  for (VirtualCamera* camera : candidates) {
    known_[camera->InstanceId()] = Ref<VirtualCamera>(camera);
    CameraCandidate c;
    c.id = camera->InstanceId();
    c.name = camera->Owner().Name();
    c.priority = camera->Priority();
    c.activationOrder = camera->ActivationOrder();
    c.pose = camera->State();
    candidates_.push_back(c);
  }
  // Update only appends, so last frame's notices would be raised again without this.
  notices_.clear();
  director_.Update(ignoreTimeScale_ ? unscaledDt : scaledDt, candidates_, notices_);

  // With nothing to show (or never shown anything) the view holds.
  if (director_.ActiveCamera() != 0) {
    const CameraPose& pose = director_.Output();
    GetTransform().SetPosition(pose.position);
    GetTransform().SetRotation(pose.rotation);
    if (Camera* camera = GetComponent<Camera>()) camera->fieldOfView = pose.fieldOfView;
  }

  // Events come after the pose is applied, so listeners see the new view. The local copy keeps the
  // loop valid if a listener causes another Step, which clears notices_.
  const std::vector<CameraDirectorNotice> notices = notices_;
  for (const CameraDirectorNotice& n : notices) {
    if (IsDestroyed()) return;
    if (n.kind == CameraDirectorNotice::Kind::Activated) {
      onCameraActivated.Invoke(Known(n.to), Known(n.from));
    } else {
      onBlendCompleted.Invoke(Known(n.to));
    }
  }
}

}  // namespace engine
