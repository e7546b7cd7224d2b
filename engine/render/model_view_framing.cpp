/*
 * Turns model bounds into a camera. Mesh spheres are carried into a shared space and merged into
 * one, whose centre and radius then decide where the eye stands and where the clip planes lie.
 * Nothing is stored between calls, and out-of-range sizes, angles and aspects are clamped first.
 */
#include "engine/render/model_view_framing.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace engine {

BoundingSphere TransformSphere(const BoundingSphere& local, const glm::mat4& model) {
  // The matrix columns' lengths are the axis scales: scaling by (1, 2, 1) doubles the radius.
  const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                glm::length(glm::vec3(model[2]))});
  return {glm::vec3(model * glm::vec4(local.centre, 1.0f)), local.radius * scale};
}

std::optional<BoundingSphere> EnclosingSphere(std::span<const BoundingSphere> spheres) {
  if (spheres.empty()) return std::nullopt;
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (const BoundingSphere& s : spheres) {
    // Negative radii count as zero. Radius 1 spheres at x = 0 and x = 4 span -1 to 5, giving
    // centre 2 and radius 3.
    const float r = std::max(s.radius, 0.0f);
    lo = glm::min(lo, s.centre - glm::vec3(r));
    hi = glm::max(hi, s.centre + glm::vec3(r));
  }
  // Centred in the box around them, just large enough to hold each.
  BoundingSphere all{(lo + hi) * 0.5f, 0.0f};
  for (const BoundingSphere& s : spheres)
    all.radius =
        std::max(all.radius, glm::distance(all.centre, s.centre) + std::max(s.radius, 0.0f));
  return all;
}

CameraParams FrameModelView(const BoundingSphere& bounds, float aspect,
                            const ModelViewFraming& framing) {
  aspect = std::max(aspect, 1e-3f);
  // A point-sized model is framed as if it were a small one.
  const float radius = std::max(bounds.radius, 1e-3f) * (1.0f + std::max(framing.padding, 0.0f));
  const float fov = std::clamp(framing.fieldOfView, 1.0f, 170.0f);
  const float halfVertical = glm::radians(fov) * 0.5f;
  const float halfHorizontal = std::atan(std::tan(halfVertical) * aspect);
  // The sphere touches the narrower pair of edges.
  const float distance = radius / std::sin(std::min(halfVertical, halfHorizontal));

  // At 90 degrees cos(pitch) would be zero and yaw could no longer move the eye.
  const float pitch = glm::radians(std::clamp(framing.pitch, -89.0f, 89.0f));
  const float yaw = glm::radians(framing.yaw);
  const glm::vec3 towardsEye(std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                             std::cos(yaw) * std::cos(pitch));
  CameraParams camera = CameraParams::LookAt(bounds.centre + towardsEye * distance, bounds.centre);
  camera.fieldOfView = fov;
  // The 1% floor keeps the near plane in front of the eye at wide angles: at 90 degrees and aspect
  // 1, distance is 1.41 radii, less than the 1.5 subtracted.
  camera.nearClip = std::max(distance - radius * 1.5f, distance * 0.01f);
  camera.farClip = distance + radius * 1.5f;
  return camera;
}

glm::vec3 CameraFrameDirection(const CameraParams& camera, glm::vec3 inCameraFrame) {
  const glm::vec3 world = camera.Right() * inCameraFrame.x + camera.Up() * inCameraFrame.y +
                          camera.Forward() * inCameraFrame.z;
  // A zero vector cannot be normalised, so it falls back to the view direction.
  return glm::length(world) > 1e-6f ? glm::normalize(world) : camera.Forward();
}

}  // namespace engine
