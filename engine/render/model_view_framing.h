#pragma once
// How a UI model view (engine/ui/ui_model_view.h) sees its models: the
// bounds of the meshes, the camera that frames them in a rectangle, and the
// pixels of that rectangle. Pure functions, so they are tested without GL.
#include <optional>
#include <span>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/render/frame_params.h"

namespace engine {

struct BoundingSphere {
  glm::vec3 centre{0.0f};
  float radius = 0.0f;
};

// A mesh's bounding sphere (in its own space) carried by `model`: the centre
// moves with it, the radius grows with its largest axis scale.
BoundingSphere TransformSphere(const BoundingSphere& local, const glm::mat4& model);

// One sphere around all of them, centred in the box around them (one sphere
// gives itself back); nothing for an empty list.
std::optional<BoundingSphere> EnclosingSphere(std::span<const BoundingSphere> spheres);

struct ModelViewFraming {
  float fieldOfView = 30.0f;  // vertical, degrees
  float padding = 0.08f;      // room on each side, as a fraction of the model's size
  float pitch = 10.0f;        // degrees the camera looks down
  float yaw = 0.0f;           // degrees around +Y; 0 looks at the model's +Z side
};

// A perspective camera looking at the sphere's centre from yaw and pitch, far
// enough that the whole sphere (with its padding) fits a rectangle of this
// width / height, on both axes. Its clip planes hug the sphere. Because a
// sphere looks the same from every side, a model that turns stays framed.
CameraParams FrameModelView(const BoundingSphere& bounds, float aspect,
                            const ModelViewFraming& framing);

// The light of a view, given in its camera's frame (x right, y up, z away
// from the viewer), as the world direction it travels.
glm::vec3 CameraFrameDirection(const CameraParams& camera, glm::vec3 inCameraFrame);

}  // namespace engine
