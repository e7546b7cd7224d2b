#pragma once
// CameraDirector: chooses the live virtual camera and blends between them.
//
// Each update the owner passes every virtual camera that may be live (its
// component enabled and its object active) with its pose for this frame.
// The director makes the one of highest priority live; among equal
// priorities the most recently activated one. When the live camera changes
// it blends from what was on screen to the new camera over the authored
// blend time (camera_blend.h); a change in the middle of a blend blends from
// that blend, and going back to the camera a blend started from takes only
// as long as the blend had run. A camera leaving the candidates while it is
// still blended from keeps its last pose until the blend ends.
//
// Live: the current camera, and every camera taking part in a blend still
// running. Notices: Activated when the live camera changes (from is 0 for the
// first camera, which cuts in); BlendCompleted when the blend to the current
// camera has finished, in the update it finishes (the same update for a cut),
// after which only the current camera is live. With no candidates at all the
// pose stays where it was and no camera is live.
// Pure: cameras are ids chosen by the owner (0 means none).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/camera/camera_blend.h"

namespace engine {

using CameraId = std::uint64_t;

struct CameraCandidate {
  CameraId id = 0;
  std::string_view name;  // for the blend rules
  int priority = 0;
  std::uint64_t activationOrder = 0;  // larger: activated more recently
  CameraPose pose;
};

struct CameraDirectorNotice {
  enum class Kind { Activated, BlendCompleted };
  Kind kind = Kind::Activated;
  CameraId from = 0;
  CameraId to = 0;
};

struct CameraBlendState {
  CameraId from = 0;  // the outgoing camera, 0 when blending from a blend
  CameraId to = 0;
  float elapsed = 0.0f;
  float duration = 0.0f;
};

class CameraDirector {
 public:
  CameraBlendSettings blends;

  void Update(float dt, std::span<const CameraCandidate> candidates,
              std::vector<CameraDirectorNotice>& notices);

  const CameraPose& Output() const { return output_; }
  CameraId ActiveCamera() const { return layers_.empty() ? 0 : layers_.back().camera; }
  bool IsLive(CameraId camera) const;
  bool IsBlending() const { return layers_.size() > 1; }
  // The blend into the current camera (all zero when not blending).
  CameraBlendState ActiveBlend() const;

 private:
  // layers_[0] is what blends start from; each later layer blends towards
  // its camera over the result of the layers below it.
  struct Layer {
    CameraId camera = 0;
    std::string name;
    CameraPose pose;  // last known
    CameraBlendDefinition blend;
    float elapsed = 0.0f;
    float duration = 0.0f;
  };

  std::vector<Layer> layers_;
  CameraPose output_;
};

}  // namespace engine
