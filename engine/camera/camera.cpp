/*
 * Visits the authored lens settings by name, leaving out the run-time shake and zoom, and finds
 * the first enabled camera, or null.
 */
#include "engine/camera/camera.h"

#include "engine/core/engine.h"

namespace engine {

void Camera::Fields(FieldVisitor& v) {
  v("fieldOfView", fieldOfView);
  v("nearClip", nearClip);
  v("farClip", farClip);
  v("orthographic", orthographic);
  v("orthographicSize", orthographicSize);
}

Camera* Camera::Main(Engine& engine) {
  for (Camera* camera : engine.FindObjectsOfType<Camera>())
    if (camera->IsActiveAndEnabled()) return camera;
  return nullptr;
}

}  // namespace engine
