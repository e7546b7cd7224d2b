/*
 * Builds world-to-view matrices from a pose or a target and reads the camera's position and axes
 * back out of them, so `view` is the one stored copy of the pose. Both builders go through
 * ViewFromAxes, and the getters rely on its row layout, with forward negated.
 */
#include "engine/render/frame_params.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

namespace engine {

namespace {

// Rows right, up and -forward: the camera's axes become GL's view axes.
glm::mat4 ViewFromAxes(glm::vec3 eye, glm::vec3 right, glm::vec3 up, glm::vec3 forward) {
  glm::mat4 view(1.0f);
  for (int i = 0; i < 3; ++i) {
    view[i][0] = right[i];
    view[i][1] = up[i];
    view[i][2] = -forward[i];
  }
  // The eye's distance along each row's axis is subtracted, so the eye maps to the origin. The
  // third sign is positive because that row already holds -forward.
  view[3][0] = -glm::dot(right, eye);
  view[3][1] = -glm::dot(up, eye);
  view[3][2] = glm::dot(forward, eye);
  return view;
}

}  // namespace

CameraParams CameraParams::FromPose(glm::vec3 position, glm::quat rotation) {
  CameraParams camera;
  camera.view = ViewFromAxes(position, rotation * glm::vec3(1, 0, 0), rotation * glm::vec3(0, 1, 0),
                             rotation * glm::vec3(0, 0, 1));
  return camera;
}

CameraParams CameraParams::LookAt(glm::vec3 eye, glm::vec3 target, glm::vec3 up) {
  CameraParams camera;
  glm::vec3 forward = target - eye;
  // Without a direction to normalise the identity view stays, so `eye` is not kept.
  if (glm::length(forward) < 1e-6f) return camera;
  forward = glm::normalize(forward);
  // An up parallel to forward makes the cross product below zero and its normalise NaN. Looking
  // straight down, forward.y is -1, so +Z stands in for up.
  if (std::abs(glm::dot(glm::normalize(up), forward)) > 0.9999f)
    up = std::abs(forward.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
  glm::vec3 right = glm::normalize(glm::cross(up, forward));
  camera.view = ViewFromAxes(eye, right, glm::cross(forward, right), forward);
  return camera;
}

glm::mat4 CameraParams::Projection(float aspect) const {
  aspect = std::max(aspect, 1e-4f);
  if (orthographic) {
    float h = orthographicSize, w = h * aspect;
    return glm::ortho(-w, w, -h, h, nearClip, farClip);
  }
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

glm::vec3 CameraParams::Position() const {
  return glm::vec3(glm::inverse(view)[3]);
}
// The rows of the view matrix are the camera's axes in world space.
glm::vec3 CameraParams::Right() const {
  return {view[0][0], view[1][0], view[2][0]};
}
glm::vec3 CameraParams::Up() const {
  return {view[0][1], view[1][1], view[2][1]};
}
glm::vec3 CameraParams::Forward() const {
  return -glm::vec3(view[0][2], view[1][2], view[2][2]);
}

float UiCanvas::ScaleFor(glm::vec2 viewportSize) const {
  glm::vec2 ref = glm::max(referenceResolution, glm::vec2(1.0f));
  float wx = std::log2(std::max(viewportSize.x, 1.0f) / ref.x);
  float wy = std::log2(std::max(viewportSize.y, 1.0f) / ref.y);
  float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Blending logarithms lets opposite changes cancel: 2160x960 against 1080x1920 gives wx = 1, wy
  // = -1 and, at 0.5, a scale of 1, where a plain average gives 1.25.
  return std::exp2(wx + (wy - wx) * t);
}

}  // namespace engine
