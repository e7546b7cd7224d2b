#pragma once
// What the renderer needs to know about a frame besides the things drawn:
// the camera, the light, the sky and the viewport.
#include <optional>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

// A camera as the renderer sees it: a world-to-view matrix and a projection.
//
// World axes are the engine's: +X right, +Y up, +Z forward, so a camera
// looking along +Z has +X on its right. FromPose and LookAt follow that. The
// view matrix maps into GL's view space (x right, y up, looking down -z); a
// view that mirrors (as the engine's does) is detected and drawn with the
// winding flipped, so either handedness renders correctly.
struct CameraParams {
  glm::mat4 view{1.0f};
  float fieldOfView = 50.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 500.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height in world units

  // A camera at `position` whose +Z axis (after `rotation`) is its forward.
  static CameraParams FromPose(glm::vec3 position, glm::quat rotation);
  static CameraParams LookAt(glm::vec3 eye, glm::vec3 target, glm::vec3 up = {0, 1, 0});

  glm::mat4 Projection(float aspect) const;
  glm::vec3 Position() const;
  glm::vec3 Forward() const;
  glm::vec3 Right() const;
  glm::vec3 Up() const;
};

struct LightParams {
  // Direction the light travels (from the sun towards the ground). The
  // default comes from high up, left and behind a camera looking along +Z.
  glm::vec3 direction{0.55f, -1.0f, 0.3f};
  glm::vec3 color{1.0f, 0.97f, 0.9f};
  float intensity = 0.55f;
  // Hemisphere ambient: what faces pointing up and down receive. High
  // ambient keeps the flat colours bright on every side.
  glm::vec3 ambientSky{0.62f, 0.66f, 0.72f};
  glm::vec3 ambientGround{0.42f, 0.40f, 0.42f};
  // How dark shadows are (0 none, 1 no direct light at all).
  float shadowStrength = 0.7f;
  // The shadow map covers a square this wide around the shadow focus.
  float shadowDistance = 40.0f;
  // Where shadows matter most; default: where the camera looks at the ground.
  std::optional<glm::vec3> shadowFocus;
};

struct SkyParams {
  glm::vec4 topColor{0.33f, 0.62f, 0.95f, 1.0f};
  glm::vec4 horizonColor{0.78f, 0.91f, 1.0f, 1.0f};
  glm::vec4 bottomColor{0.55f, 0.78f, 0.95f, 1.0f};
  // Distance fog blends far things into the horizon colour.
  float fogStart = 60.0f;
  float fogEnd = 220.0f;
};

// The UI canvas: widgets are laid out in reference units and scaled to the
// screen, matching width (0), height (1) or a blend between (log average).
struct UiCanvas {
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;

  float ScaleFor(glm::vec2 viewportSize) const;
};

struct FrameParams {
  glm::ivec2 viewportSize{540, 960};  // drawable pixels
  CameraParams camera;
  LightParams light;
  SkyParams sky;
  UiCanvas ui;
  float time = 0.0f;       // seconds, drives the water and other animated shading
  float deltaTime = 0.0f;  // seconds since the last frame, for the overlay
};

}  // namespace engine
