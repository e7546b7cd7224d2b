#pragma once
// UiModelView: a window onto 3D models inside a UI rectangle. The models are
// the MeshRenderers under this object (a character's visual made a child of
// a panel's preview spot, a food's model); the renderer draws them inside
// the rectangle with a camera that frames their bounds and a light of the
// view's own, in the UI's order, so widgets drawn after the view cover it.
// The scene's camera never draws them.
//
//   { "type": "UiModelView", "pitch": 12, "turnSpeed": 30 }
//
// Like every widget it holds state only; headless runs never draw it, so it
// costs nothing there. The view takes no presses (raycastTarget false) unless
// authored otherwise. A CanvasGroup alpha of 0 above it hides the models.
#include <glm/vec3.hpp>

#include "engine/ui/graphic.h"

namespace engine {

class UiModelView : public Graphic {
 public:
  UiModelView() { raycastTarget = false; }

  // --- Authored: the camera ---
  float fieldOfView = 30.0f;  // vertical, degrees
  // Room left around the model, as a fraction of its size (0.1: a tenth on each side).
  float padding = 0.08f;
  float pitch = 10.0f;  // degrees the camera looks down on the model
  // Degrees around the model's up axis; 0 looks at its front (its +Z side).
  float yaw = 0.0f;
  float turnSpeed = 0.0f;  // degrees a second the model turns; 0 holds it still
  // --- Authored: the light, in the camera's frame (x right, y up, z away
  // from the viewer): the direction it travels ---
  glm::vec3 lightDirection{0.45f, -0.8f, 0.55f};
  float lightIntensity = 0.6f;
  float ambient = 0.7f;  // grey of the ambient light from above; below gets 2/3 of it

  void Fields(FieldVisitor& v) override;
};

}  // namespace engine
