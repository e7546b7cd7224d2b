// How a UI model view frames its models: bounds of transformed meshes, and a
// camera that fits them inside the view's rectangle from any side. Pure
// maths, no GL.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/model_view_framing.h"

namespace engine {
namespace {

TEST(ModelViewBounds, SpheresFollowTheirModelAndEncloseEachOther) {
  const glm::mat4 model =
      glm::scale(glm::translate(glm::mat4(1.0f), {2.0f, 0.0f, 0.0f}), {1.0f, 3.0f, 0.5f});
  // The scale acts before the translation: the centre (0, 1, 0) becomes (0, 3, 0) and then (2, 3,
  // 0). The radius is 0.5 times the largest scale, 3, which gives 1.5.
  const BoundingSphere moved = TransformSphere({{0.0f, 1.0f, 0.0f}, 0.5f}, model);
  EXPECT_NEAR(moved.centre.x, 2.0f, 1e-5f);
  EXPECT_NEAR(moved.centre.y, 3.0f, 1e-5f);
  EXPECT_NEAR(moved.radius, 1.5f, 1e-5f) << "the largest axis scale grows the radius";

  // No spheres means no bounds, reported as an empty optional and not as a sphere of radius zero.
  EXPECT_FALSE(EnclosingSphere({}).has_value());
  const BoundingSphere one[] = {moved};
  EXPECT_NEAR(EnclosingSphere(one)->radius, moved.radius, 1e-5f) << "one sphere is its own bounds";
  const std::vector<BoundingSphere> parts = {
      {{-1.0f, 0.0f, 0.0f}, 0.5f}, {{1.0f, 2.0f, 0.0f}, 1.0f}, {{0.0f, 0.0f, 3.0f}, 0.1f}};
  const auto all = EnclosingSphere(parts);
  ASSERT_TRUE(all.has_value());
  // A part is inside when the distance between the centres plus its own radius does not exceed the
  // outer radius. This proves that the sphere encloses the parts, not that it is the smallest one.
  for (const BoundingSphere& part : parts)
    EXPECT_LE(glm::distance(all->centre, part.centre) + part.radius, all->radius + 1e-4f);
}

// Points all over the sphere, as a model filling its bounds would have.
std::vector<glm::vec3> SpherePoints(const BoundingSphere& s) {
  std::vector<glm::vec3> points;
  // Twelve yaw steps of about 30 degrees go once round, and eleven pitches reach from about -82 to
  // +82 degrees. That makes 132 points on the surface, without the poles themselves.
  for (int i = 0; i < 12; ++i)
    for (int j = -5; j <= 5; ++j) {
      const float yaw = float(i) * 0.5236f, pitch = float(j) * 0.2855f;
      points.push_back(s.centre + s.radius * glm::vec3(std::cos(pitch) * std::sin(yaw),
                                                       std::sin(pitch),
                                                       std::cos(pitch) * std::cos(yaw)));
    }
  return points;
}

TEST(ModelViewFramingTest, TheWholeModelFitsTheRectangleAndFillsItsNarrowerSide) {
  struct Case {
    const char* name;
    BoundingSphere bounds;
    float aspect;
    ModelViewFraming framing;
  } cases[] = {
      {"square, level", {{0, 1, 0}, 1.0f}, 1.0f, {30.0f, 0.0f, 0.0f, 0.0f}},
      {"wide rectangle, looking down", {{5, 0, -3}, 2.5f}, 2.4f, {30.0f, 0.1f, 25.0f, 0.0f}},
      {"tall rectangle, turned half round",
       {{0, 0, 0}, 0.3f},
       0.45f,
       {40.0f, 0.08f, 10.0f, 180.0f}},
      {"from below, at an angle", {{-2, 4, 1}, 10.0f}, 1.3f, {20.0f, 0.2f, -30.0f, 77.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CameraParams camera = FrameModelView(c.bounds, c.aspect, c.framing);
    const glm::mat4 viewProj = camera.Projection(c.aspect) * camera.view;
    float widest = 0.0f;
    for (glm::vec3 p : SpherePoints(c.bounds)) {
      const glm::vec4 clip = viewProj * glm::vec4(p, 1.0f);
      // Checked before the division: a point behind the camera has a negative w and could still
      // divide into the visible range.
      ASSERT_GT(clip.w, 0.0f) << "in front of the camera";
      const glm::vec3 ndc = glm::vec3(clip) / clip.w;
      EXPECT_LE(std::abs(ndc.x), 1.0f);
      EXPECT_LE(std::abs(ndc.y), 1.0f);
      EXPECT_LE(std::abs(ndc.z), 1.0f) << "between the clip planes";
      // The narrower side limits the fit, so width is tracked when the aspect is below 1 and
      // height otherwise.
      widest = std::max(widest, c.aspect < 1.0f ? std::abs(ndc.x) : std::abs(ndc.y));
    }
    // The padding is what is left over on the narrower side.
    EXPECT_GT(widest, 0.85f / (1.0f + c.framing.padding));
    EXPECT_GT(glm::dot(camera.Forward(), c.bounds.centre - camera.Position()), 0.0f)
        << "looking at the model";
  }
}

TEST(ModelViewFramingTest, YawZeroLooksAtTheModelsFrontAndTheLightFollowsTheCamera) {
  const CameraParams front = FrameModelView({{0, 0, 0}, 1.0f}, 1.0f, {30.0f, 0.0f, 0.0f, 0.0f});
  EXPECT_GT(front.Position().z, 1.0f) << "characters face +Z; the camera stands before them";
  // The camera stands on the +Z side and looks back towards the origin, so its forward is -Z.
  EXPECT_NEAR(front.Forward().z, -1.0f, 1e-4f);
  // Light authored as travelling away from the viewer hits the model's front.
  const glm::vec3 light = CameraFrameDirection(front, {0.0f, 0.0f, 1.0f});
  // The direction is given in the camera's frame, where +Z is forward. This camera's forward is
  // the world's -Z, so the light ends up travelling that way.
  EXPECT_NEAR(light.z, -1.0f, 1e-4f);

  const CameraParams side = FrameModelView({{0, 0, 0}, 1.0f}, 1.0f, {30.0f, 0.0f, 0.0f, 90.0f});
  // Yaw moves the camera round the model: at 90 degrees it has gone from the +Z side to the +X
  // side.
  EXPECT_GT(side.Position().x, 1.0f) << "a quarter turn sees the model from its +X side";
  EXPECT_NEAR(glm::length(side.Position()), glm::length(front.Position()), 1e-4f)
      << "the same distance from every side, so a turning model stays framed";
}

}  // namespace
}  // namespace engine
