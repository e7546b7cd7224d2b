/*
 * Checks the plain data and maths that rendering draws on: named material values, the text of
 * shader sources, the scale of a UI canvas and the matrices of a camera. The tests share no state.
 * Each builds its value, and compares the result with numbers worked out by hand or with a simple
 * geometric fact.
 */
#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/frame_params.h"
#include "engine/render/material.h"
#include "engine/render/shader_source.h"

namespace engine {
namespace {

TEST(MaterialTest, NamedPropertiesChangeInPlaceAndFallBackWhenMissing) {
  Material m = MakeLitMaterial({1, 0, 0, 1});
  EXPECT_EQ(m.BaseColor(), glm::vec4(1, 0, 0, 1));
  m.SetColor("_Color", {0, 0, 1, 1});
  m.SetColor("_EmissionColor", {0.2f, 0.2f, 0.2f, 1});
  EXPECT_EQ(m.colors.size(), 2u) << "setting a colour again replaces it";
  EXPECT_EQ(m.GetColor("_Color"), glm::vec4(0, 0, 1, 1));
  EXPECT_FALSE(m.HasColor("_OutlineColor"));
  EXPECT_EQ(m.GetColor("_OutlineColor", {0, 0, 0, 1}), glm::vec4(0, 0, 0, 1));
  // The differently spelt name is not found, and with no fallback passed the answer is white, not
  // the blue stored under _Color.
  EXPECT_EQ(m.GetColor("_color"), glm::vec4(1)) << "names are exact";
  m.SetFloat("_OutlineWidth", 4.0f);
  m.SetFloat("_OutlineWidth", 2.0f);
  EXPECT_EQ(m.floats.size(), 1u);
  EXPECT_EQ(m.GetFloat("_OutlineWidth"), 2.0f);
  EXPECT_EQ(m.GetFloat("_WaveScale", 0.35f), 0.35f);
}

TEST(ShaderSourceTest, VersionLineComesFirstInBothDialects) {
  std::string es = ComposeShaderSource("void main() {}\n", GlslDialect::Es300);
  std::string core = ComposeShaderSource("void main() {}\n", GlslDialect::Core330);
  // rfind with position 0 can match only at the very start, so this tests a prefix. GLSL wants the
  // version line ahead of any other code.
  EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u);
  EXPECT_NE(es.find("precision highp float;"), std::string::npos);
  EXPECT_NE(es.find("precision highp sampler2DShadow;"), std::string::npos);
  EXPECT_EQ(core.rfind("#version 330 core\n", 0), 0u);
  EXPECT_EQ(core.find("precision"), std::string::npos);
  EXPECT_NE(core.find("void main() {}"), std::string::npos);
}

TEST(FrameParamsTest, CanvasScaleMatchesWidthHeightOrBetween) {
  struct Case {
    glm::vec2 viewport;
    float match;
    float scale;
  };
  // The cases imply a reference size of 1080 by 1920. A 1080 by 1080 viewport then has a width
  // ratio of 1 and a height ratio of 0.5625. Halfway between them is 0.75, the square root of
  // their product; a plain average would give 0.78125, so the blend works on ratios and not on
  // differences.
  const Case cases[] = {
      {{540, 960}, 0.0f, 0.5f},      {{540, 960}, 1.0f, 0.5f},    {{1080, 1080}, 0.0f, 1.0f},
      {{1080, 1080}, 1.0f, 0.5625f}, {{1080, 1080}, 0.5f, 0.75f}, {{2160, 3840}, 0.5f, 2.0f},
  };
  for (const Case& c : cases) {
    UiCanvas canvas;
    canvas.matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas.ScaleFor(c.viewport), c.scale, 1e-5f);
  }
}

TEST(FrameParamsTest, CamerasFollowTheEngineAxes) {
  // Looking along +Z, +X is on the right (the engine's left-handed world).
  glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  struct Case {
    const char* name;
    CameraParams camera;
    glm::vec3 position, forward, right;
  };
  // The last case turns by 90 degrees about +Y, which carries +Z to +X and +X to -Z; hence its
  // expected forward and right.
  const Case cases[] = {
      {"look along +Z",
       CameraParams::LookAt({0, 5, -10}, {0, 5, 0}),
       {0, 5, -10},
       {0, 0, 1},
       {1, 0, 0}},
      {"look along -Z",
       CameraParams::LookAt({0, 5, 10}, {0, 5, 0}),
       {0, 5, 10},
       {0, 0, -1},
       {-1, 0, 0}},
      {"identity pose",
       CameraParams::FromPose({1, 2, 3}, glm::quat(1, 0, 0, 0)),
       {1, 2, 3},
       {0, 0, 1},
       {1, 0, 0}},
      {"turned right", CameraParams::FromPose({0, 0, 0}, turned), {0, 0, 0}, {1, 0, 0}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(glm::length(c.camera.Position() - c.position), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(c.camera.Forward() - c.forward), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(c.camera.Right() - c.right), 0.0f, 1e-5f);
    // None of the cameras is tilted, so up is the world's +Y in each case.
    EXPECT_NEAR(glm::length(c.camera.Up() - glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
    // A point ahead and to the right lands right of the screen centre.
    glm::vec4 clip = c.camera.Projection(1.0f) * c.camera.view *
                     glm::vec4(c.position + c.forward * 5.0f + c.right, 1.0f);
    // The point lies five units ahead and one to the right. Dividing by a negative w would flip
    // the sign of x, so the check on w below belongs to this one.
    EXPECT_GT(clip.x / clip.w, 0.1f);
    EXPECT_GT(clip.w, 0.0f);
  }
}

}  // namespace
}  // namespace engine
