/*
 * Checks the triangles that FillTriangles makes for partly filled images, in a unit square whose y
 * grows upwards. Most of the work is a table of fills: for each one the total area must match the
 * filled share, one point must be covered and another left empty, and no vertex may leave the
 * square. Area alone would accept a fill that starts at the wrong side or turns the wrong way,
 * which the two points rule out. Further tests cover amounts that draw nothing and steady growth
 * of a radial fill.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/render/ui_geometry.h"

namespace engine {
namespace {

// Takes the cross product of each edge with the line to p, whose sign tells the side p is on. For
// (0,0), (1,0), (0,1) and p = (0.2, 0.2) the results are 0.2, 0.6 and 0.2, so p is inside.
bool Inside(const std::vector<glm::vec2>& triangles, glm::vec2 p) {
  auto cross = [](glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; };
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    glm::vec2 a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    float d1 = cross(b - a, p - a), d2 = cross(c - b, p - b), d3 = cross(a - c, p - c);
    // Only mixed signs put p outside. Triangles of either winding are therefore accepted, and a
    // point exactly on an edge, where the product is 0, counts as covered.
    bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    if (!(neg && pos)) return true;
  }
  return false;
}

struct FillCase {
  const char* name;
  UiFill fill;
  // The covered share of the unit square. It differs from the amount in fill where the method is
  // None or the amount is above one, both of which fill everything.
  float area;
  glm::vec2 in;   // a point the fill covers
  glm::vec2 out;  // a point it leaves empty
};

TEST(UiGeometryTest, FillsCoverTheRightShareOfTheImageFromTheirOrigin) {
  // The values in a fill are method, origin, amount and, where given, clockwise. The radial eighth
  // can be worked by hand: its triangle (0.5, 0.5), (0.5, 0), (0, 0) has the area 0.5 * 0.5 / 2 =
  // 0.125.
  const FillCase cases[] = {
      {"from the left", {FillMethod::Horizontal, 0, 0.3f}, 0.3f, {0.1f, 0.5f}, {0.5f, 0.5f}},
      {"from the right", {FillMethod::Horizontal, 1, 0.3f}, 0.3f, {0.9f, 0.5f}, {0.5f, 0.5f}},
      {"from the bottom", {FillMethod::Vertical, 0, 0.25f}, 0.25f, {0.5f, 0.1f}, {0.5f, 0.5f}},
      {"from the top", {FillMethod::Vertical, 1, 0.25f}, 0.25f, {0.5f, 0.9f}, {0.5f, 0.5f}},
      // Clockwise from straight down sweeps through the left side first.
      {"radial quarter clockwise",
       {FillMethod::Radial360, 0, 0.25f, true},
       0.25f,
       {0.2f, 0.3f},
       {0.8f, 0.3f}},
      {"radial quarter anticlockwise",
       {FillMethod::Radial360, 0, 0.25f, false},
       0.25f,
       {0.8f, 0.3f},
       {0.2f, 0.3f}},
      {"radial eighth",
       {FillMethod::Radial360, 0, 0.125f, true},
       0.125f,
       {0.3f, 0.05f},
       {0.05f, 0.3f}},
      {"radial from the top, most of it",
       {FillMethod::Radial360, 2, 0.75f, true},
       0.75f,
       {0.8f, 0.8f},
       {0.3f, 0.8f}},
      {"radial from the right",
       {FillMethod::Radial360, 1, 0.5f, true},
       0.5f,
       {0.5f, 0.2f},
       {0.5f, 0.8f}},
      {"corner, half", {FillMethod::Radial90, 0, 0.5f, true}, 0.5f, {0.2f, 0.8f}, {0.8f, 0.2f}},
      {"corner, half anticlockwise",
       {FillMethod::Radial90, 0, 0.5f, false},
       0.5f,
       {0.8f, 0.2f},
       {0.2f, 0.8f}},
      {"top-right corner", {FillMethod::Radial90, 2, 0.5f, true}, 0.5f, {0.8f, 0.2f}, {0.2f, 0.8f}},
      {"half-disc from the bottom",
       {FillMethod::Radial180, 0, 0.5f, true},
       0.5f,
       {0.2f, 0.5f},
       {0.8f, 0.5f}},
      {"whole", {FillMethod::Radial360, 0, 1.0f}, 1.0f, {0.99f, 0.99f}, {2.0f, 2.0f}},
      {"no fill method", {FillMethod::None, 0, 0.1f}, 1.0f, {0.99f, 0.01f}, {-1.0f, 0.0f}},
      {"above one", {FillMethod::Horizontal, 0, 1.5f}, 1.0f, {0.99f, 0.5f}, {1.5f, 0.5f}},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto triangles = FillTriangles(c.fill);
    ASSERT_EQ(triangles.size() % 3, 0u);
    EXPECT_NEAR(TriangleListArea(triangles), c.area, 1e-4f);
    EXPECT_TRUE(Inside(triangles, c.in));
    EXPECT_FALSE(Inside(triangles, c.out));
    // Vertices may miss the square by 1e-5 through rounding, but no more, or a filled image would
    // spill over its rectangle.
    for (glm::vec2 p : triangles) {
      EXPECT_GE(p.x, -1e-5f);
      EXPECT_LE(p.x, 1.0f + 1e-5f);
      EXPECT_GE(p.y, -1e-5f);
      EXPECT_LE(p.y, 1.0f + 1e-5f);
    }
  }
}

TEST(UiGeometryTest, EmptyAndNonsenseAmountsDrawNothing) {
  // NaN needs its own case because each ordered comparison with it is false, so a plain test for
  // amount <= 0 would let it through.
  for (float amount : {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()}) {
    for (FillMethod method : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial90,
                              FillMethod::Radial180, FillMethod::Radial360}) {
      EXPECT_TRUE(FillTriangles({method, 0, amount}).empty());
    }
  }
}

TEST(UiGeometryTest, RadialAreaGrowsWithTheAmount) {
  float previous = 0.0f;
  for (int i = 1; i <= 20; ++i) {
    float area = TriangleListArea(FillTriangles({FillMethod::Radial360, 3, float(i) / 20.0f}));
    // Strict growth in steps of 5% catches a sweep that stalls or jumps back where it passes a
    // corner of the square.
    EXPECT_GT(area, previous);
    previous = area;
  }
  EXPECT_NEAR(previous, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace engine
