#pragma once
// Camera components.
//
//   Camera         a real camera: the lens the renderer draws with; its
//                  object's transform is the eye (+Z forward, +X right).
//   VirtualCamera  a shot: priority, follow and look-at targets, offsets and
//                  damping (virtual_camera_rig.h). Activating or deactivating
//                  its object (or enabling the component) makes it a
//                  candidate or not; each frame its object is moved to where
//                  the shot wants to be.
//   CameraBrain    on the real camera's object: makes the candidate of
//                  highest priority live (the most recently activated among
//                  equals), blends by its authored blends, moves its object
//                  and its Camera's field of view to the result, and reports
//                  each change (onCameraActivated) and each finished blend
//                  (onBlendCompleted). Live means shown, also as part of a
//                  blend still running (camera_director.h).
// The brains and rigs update in FrameStage::PostLateUpdate, after every
// OnLateUpdate has moved the targets. Not offered: lens blends beyond the
// field of view, split screens, collision avoidance, noise.
#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace engine {

class Engine;

class Camera : public Component {
 public:
  void Fields(FieldVisitor& v) override;

  float fieldOfView = 50.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 500.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height, world units

  // Driven at run time, not authored; the renderer applies them on top of
  // the pose the brain gives the camera's object, so a shake or a zoom never
  // disturbs the shots or their blends.
  glm::vec3 shakeOffset{0.0f};  // in the camera's own axes (+X right, +Y up, +Z forward)
  float zoom = 1.0f;            // the field of view (or orthographic size) is divided by it

  // The first enabled Camera on an active object of the loaded scenes.
  static Camera* Main(Engine& engine);
};

}  // namespace engine
