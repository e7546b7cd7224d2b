#pragma once
// CameraBrain: makes the top virtual camera live on a real camera (see camera.h).
//
// Authored fields: "blends" ({"defaultBlend": {"style", "time"}, "rules":
// [{"from", "to", "blend"}]}, camera_blend.h; camera names are the virtual
// cameras' object names) and "ignoreTimeScale" (blend in real time).
#include <map>
#include <span>
#include <vector>

#include "engine/camera/camera_director.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"

namespace engine {

class CameraBrain : public Component {
 public:
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  CameraBlendSettings& Blends() { return director_.blends; }
  bool IgnoreTimeScale() const { return ignoreTimeScale_; }
  void SetIgnoreTimeScale(bool ignore) { ignoreTimeScale_ = ignore; }

  bool IsLive(const VirtualCamera& camera) const { return director_.IsLive(camera.InstanceId()); }
  VirtualCamera* ActiveVirtualCamera() const;
  bool IsBlending() const { return director_.IsBlending(); }
  CameraBlendState ActiveBlend() const { return director_.ActiveBlend(); }
  const CameraPose& Output() const { return director_.Output(); }

  // (camera now live, camera before it or null)
  EventWrapper<VirtualCamera*, VirtualCamera*> onCameraActivated;
  // The camera blended to; raised in the frame its blend (or cut) finished.
  EventWrapper<VirtualCamera*> onBlendCompleted;

  // Called by the camera system each frame.
  void Step(std::span<VirtualCamera* const> candidates, float scaledDt, float unscaledDt);

 private:
  VirtualCamera* Known(CameraId id) const;

  CameraDirector director_;
  bool ignoreTimeScale_ = false;
  std::map<CameraId, Ref<VirtualCamera>> known_;
  std::vector<CameraCandidate> candidates_;
  std::vector<CameraDirectorNotice> notices_;
};

}  // namespace engine
