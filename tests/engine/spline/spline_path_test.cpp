/*
 * Checks the geometry of a spline path on its own, without an engine: evaluating a point and its
 * frame at a percent, projecting a point back to a percent, and travelling by a distance. Percent
 * means the fraction of the path's length, not of its control points, and most tests come back to
 * that. Lines and circles are compared with exact formulas, while the winding path is compared
 * with fine sampling of itself. The closing test feeds in empty, repeated, non-finite and vertical
 * input.
 */
#include "engine/spline/spline_path.h"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

namespace engine {
namespace {

constexpr double kPi = std::numbers::pi;

void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance,
               const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A rotation cannot mirror, so the three checks at the end also fix the handedness of the frame:
// right = up x forward, as +X = +Y x +Z.
void ExpectOrthonormalFrame(const SplineSample& s) {
  EXPECT_NEAR(glm::length(s.forward), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::length(s.right), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::length(s.up), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::dot(s.forward, s.right), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::dot(s.forward, s.up), 0.0f, 1e-5f);
  // The rotation carries the local axes onto the frame.
  ExpectVec(s.rotation * glm::vec3(0, 0, 1), s.forward, 1e-4f, "rotation * +Z");
  ExpectVec(s.rotation * glm::vec3(1, 0, 0), s.right, 1e-4f, "rotation * +X");
  ExpectVec(s.rotation * glm::vec3(0, 1, 0), s.up, 1e-4f, "rotation * +Y");
}

// The points may form any shape; the ramp and the degenerate cases are built here too.
SplinePath Line(SplineType type, std::vector<glm::vec3> points) {
  SplinePathDef def;
  def.points = std::move(points);
  def.type = type;
  return SplinePath(def);
}

// Percent 0 lies at (radius, 0, 0) and the angle grows from +X towards +Z, so a point's percent is
// its angle divided by a full turn. The tests on circles rely on this.
SplinePath Circle(float radius, int count, SplineType type = SplineType::Centripetal) {
  SplinePathDef def;
  // The loop below does not repeat the first point at the end. With 32 points the last lies at
  // 348.75 degrees, and this flag supplies the remaining piece.
  def.closed = true;
  def.type = type;
  for (int i = 0; i < count; ++i) {
    const double a = 2.0 * kPi * i / count;
    def.points.emplace_back(radius * std::cos(a), 0.0f, radius * std::sin(a));
  }
  return SplinePath(def);
}

// A straight path is straight whatever the curve type, and even when its
// points are unevenly spaced the percent is a fraction of the distance.
TEST(SplinePathTest, StraightLineIsArcLengthParameterisedForEveryType) {
  struct Case {
    const char* name;
    SplineType type;
    std::vector<glm::vec3> points;
  };
  // The uneven cases tell distance from control-point index. With points at 0, 70 and 100, percent
  // 0.5 must give z = 50, whereas the middle control point would give 70.
  const Case cases[] = {
      {"two points, centripetal", SplineType::Centripetal, {{0, 0, 0}, {0, 0, 100}}},
      {"two points, uniform", SplineType::CatmullRom, {{0, 0, 0}, {0, 0, 100}}},
      {"even spacing, uniform", SplineType::CatmullRom, {{0, 0, 0}, {0, 0, 50}, {0, 0, 100}}},
      {"uneven spacing, centripetal",
       SplineType::Centripetal,
       {{0, 0, 0}, {0, 0, 10}, {0, 0, 15}, {0, 0, 100}}},
      {"uneven spacing, linear", SplineType::Linear, {{0, 0, 0}, {0, 0, 70}, {0, 0, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SplinePath path = Line(c.type, c.points);
    EXPECT_NEAR(path.Length(), 100.0, 1e-6);
    for (double p : {0.0, 0.1, 0.25, 0.5, 0.77, 1.0}) {
      const SplineSample s = path.Evaluate(p);
      ExpectVec(s.position, {0, 0, static_cast<float>(100.0 * p)}, 2e-3f, "position");
      ExpectVec(s.forward, {0, 0, 1}, 1e-5f, "forward");
      ExpectVec(s.right, {1, 0, 0}, 1e-5f, "right");
      ExpectVec(s.up, {0, 1, 0}, 1e-5f, "up");
      EXPECT_DOUBLE_EQ(s.percent, p);
      ExpectOrthonormalFrame(s);
    }
  }
}

TEST(SplinePathTest, FrameFollowsTheDirectionOfTravel) {
  // Along +X the right hand points to -Z (right = up x forward).
  const SplinePath path = Line(SplineType::Centripetal, {{0, 0, 0}, {10, 0, 0}});
  const SplineSample s = path.Evaluate(0.5);
  ExpectVec(s.forward, {1, 0, 0}, 1e-5f, "forward");
  ExpectVec(s.right, {0, 0, -1}, 1e-5f, "right");
  ExpectOrthonormalFrame(s);

  // A ramp tilts forward and up but keeps right horizontal.
  const SplinePath ramp = Line(SplineType::Linear, {{0, 0, 0}, {0, 10, 10}});
  const SplineSample r = ramp.Evaluate(0.5);
  ExpectVec(r.right, {1, 0, 0}, 1e-5f, "ramp right");
  // Forward is (0, 1, 1) normalised and right is (1, 0, 0); their cross product, forward x right,
  // points along (0, 1, -1).
  ExpectVec(r.up, glm::normalize(glm::vec3(0, 1, -1)), 1e-5f, "ramp up");
  ExpectOrthonormalFrame(r);
}

TEST(SplinePathTest, ProjectsOntoAStraightLine) {
  const SplinePath path = Line(SplineType::Centripetal, {{0, 0, 0}, {0, 0, 100}});
  struct Case {
    glm::vec3 point;
    double from, to;
    double percent;
  };
  // The path is 100 units long and lies on the Z axis, so the expected percent is z / 100, clamped
  // first to the path and then to the allowed range. Sideways and vertical offsets must not change
  // it.
  const Case cases[] = {
      {{3, 5, 40}, 0.0, 1.0, 0.4},   // beside the line
      {{-2, 0, 0}, 0.0, 1.0, 0.0},   // level with the start
      {{0, 0, -30}, 0.0, 1.0, 0.0},  // behind the start
      {{1, 1, 250}, 0.0, 1.0, 1.0},  // beyond the end
      {{3, 5, 40}, 0.5, 1.0, 0.5},   // nearest allowed point is the range's start
      {{3, 5, 40}, 0.0, 0.2, 0.2},   // ... or its end
      {{3, 5, 40}, 0.9, 0.1, 0.4},   // a reversed range is read the right way round
      {{0, 0, 65}, 0.6, 0.7, 0.65},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "point z " << c.point.z << " range " << c.from << ".." << c.to);
    const SplineSample s = path.Project(c.point, c.from, c.to);
    EXPECT_NEAR(s.percent, c.percent, 1e-6);
    ExpectVec(s.position, {0, 0, static_cast<float>(100.0 * c.percent)}, 1e-3f, "position");
  }
  // Ends are exact, so a projected runner can compare against 0 and 1.
  EXPECT_EQ(path.Project({0, 0, -30}).percent, 0.0);
  EXPECT_EQ(path.Project({0, 0, 300}).percent, 1.0);
  // The sideways offset the runner keeps is measured along the sample's right.
  const glm::vec3 point(3, 5, 40);
  const SplineSample s = path.Project(point);
  // The point lies (3, 5, 0) away from its projection and right is +X here, so the height of 5
  // drops out and 3 remains.
  EXPECT_NEAR(glm::dot(s.right, point - s.position), 3.0f, 1e-4f);
}

TEST(SplinePathTest, TravelsAlongAStraightLineAndClampsAtTheEnds) {
  const SplinePath path = Line(SplineType::Centripetal, {{0, 0, 0}, {0, 0, 60}, {0, 0, 100}});
  struct Case {
    double from, distance;
    SplineDirection direction;
    double expected;
  };
  // On 100 units each unit is worth 0.01, so 0.2 plus 30 units gives 0.5. A NaN distance counts as
  // no movement, whereas an infinite one runs to the end.
  const Case cases[] = {
      {0.2, 30.0, SplineDirection::Forward, 0.5},
      {0.5, 30.0, SplineDirection::Backward, 0.2},
      {0.5, -30.0, SplineDirection::Forward, 0.2},  // negative distance goes the other way
      {0.9, 50.0, SplineDirection::Forward, 1.0},   // clamped at the end
      {0.1, 50.0, SplineDirection::Backward, 0.0},  // clamped at the start
      {1.0, 0.0, SplineDirection::Forward, 1.0},
      {0.37, 0.0, SplineDirection::Backward, 0.37},  // no distance, no change
      {1.0, 90.0, SplineDirection::Backward, 0.1},   // the balls' destroy point
      {0.3, std::numeric_limits<double>::quiet_NaN(), SplineDirection::Forward, 0.3},
      {0.3, std::numeric_limits<double>::infinity(), SplineDirection::Forward, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " by " << c.distance);
    EXPECT_NEAR(path.Travel(c.from, c.distance, c.direction), c.expected, 1e-9);
  }
  // Reaching an end gives exactly the end, so "percent == 1" checks work.
  EXPECT_EQ(path.Travel(0.95, 5.0 + 1e-9), 1.0);
  EXPECT_EQ(path.Travel(0.05, 5.0 + 1e-9, SplineDirection::Backward), 0.0);
  double percent = 0.0;
  // Each frame adds 0.007, so the end comes on the 143rd. The limit of 1000 only stops the loop if
  // travel ever stalls short of it.
  for (int frame = 0; frame < 1000 && percent < 1.0; ++frame) percent = path.Travel(percent, 0.7);
  EXPECT_EQ(percent, 1.0);
}

TEST(SplinePathTest, CircleHasTheLengthAndShapeOfACircle) {
  const float radius = 10.0f;
  for (SplineType type : {SplineType::Centripetal, SplineType::CatmullRom}) {
    const SplinePath circle = Circle(radius, 32, type);
    EXPECT_NEAR(circle.Length(), 2.0 * kPi * radius, 2.0 * kPi * radius * 1e-3);
    // 41 samples on 32 points, so most of them fall between control points, where the curve itself
    // is tested and not its input.
    for (int i = 0; i <= 40; ++i) {
      const double p = i / 40.0;
      const SplineSample s = circle.Evaluate(p);
      EXPECT_NEAR(glm::length(s.position), radius, 2e-3f) << p;
      // Arc-length: the angle grows evenly with the percent.
      const double angle = std::atan2(s.position.z, s.position.x);
      // Folds the expected angle into -pi..pi, the range atan2 returns. Near half a turn the two
      // can still land on opposite signs, so the difference is folded once more in the check.
      const double expected = std::remainder(2.0 * kPi * p, 2.0 * kPi);
      EXPECT_NEAR(std::remainder(angle - expected, 2.0 * kPi), 0.0, 2e-3) << p;
      // The tangent is perpendicular to the radius and the path is level.
      EXPECT_NEAR(glm::dot(s.forward, glm::normalize(s.position)), 0.0f, 2e-3f) << p;
      ExpectVec(s.up, {0, 1, 0}, 1e-4f, "up");
      ExpectOrthonormalFrame(s);
    }
    // Closed: the end meets the start.
    ExpectVec(circle.Evaluate(1.0).position, circle.Evaluate(0.0).position, 1e-4f, "closure");
  }
}

TEST(SplinePathTest, ProjectsAndTravelsOnACircle) {
  const float radius = 10.0f;
  const SplinePath circle = Circle(radius, 64);
  const double circumference = circle.Length();
  // Starting at 1 keeps the points away from the seam, where percents 0 and 1 are the same place.
  // The 0.3 moves them off the multiples of a twelfth of a turn.
  for (int i = 1; i < 12; ++i) {
    const double angle = 2.0 * kPi * (i + 0.3) / 12.0;
    // Inside the circle, just outside it and far outside. The circle is level, so the height of 2
    // given to the point must not shift the result.
    for (float distance : {3.0f, 10.5f, 25.0f}) {
      const glm::vec3 point(distance * std::cos(angle), 2.0f, distance * std::sin(angle));
      const SplineSample s = circle.Project(point);
      SCOPED_TRACE(testing::Message() << "angle " << angle << " distance " << distance);
      EXPECT_NEAR(s.percent, angle / (2.0 * kPi), 1e-4);
      ExpectVec(s.position,
                {radius * static_cast<float>(std::cos(angle)), 0.0f,
                 radius * static_cast<float>(std::sin(angle))},
                5e-3f, "projected position");
    }
  }
  EXPECT_NEAR(circle.Travel(0.0, circumference / 2.0), 0.5, 1e-9);
  // An eighth of the circumference is 0.125, so 0.75 goes back to 0.625.
  EXPECT_NEAR(circle.Travel(0.75, circumference / 8.0, SplineDirection::Backward), 0.625, 1e-9);
  // Travel does not wrap on a closed path: a full circumference from 0.9 stops at exactly 1.
  EXPECT_EQ(circle.Travel(0.9, circumference), 1.0);
  // A range picks the nearest point inside it, not the nearest overall.
  const SplineSample ranged = circle.Project({radius, 0, 0.1f}, 0.25, 0.5);
  EXPECT_NEAR(ranged.percent, 0.25, 1e-9);
}

// Gaps of about 1.7 and 1 unit sit among gaps of more than 10, and the height varies. Mixing up
// distance and curve parameter would show clearly on such a path.
SplinePath Winding() {
  SplinePathDef def;
  def.points = {{0, 0, 0}, {5, 0, 10}, {-4, 2, 22}, {-3, 1, 23}, {8, 0, 40}, {8, 0, 41}};
  return SplinePath(def);
}

TEST(SplinePathTest, EvaluatedPointsProjectBackToTheirPercent) {
  const SplinePath path = Winding();
  // The round trip needs a path that does not cross itself, or projection could pick the other
  // branch. Keep this in mind when changing the points of Winding.
  for (int i = 0; i <= 200; ++i) {
    const double p = i / 200.0;
    const SplineSample s = path.Evaluate(p);
    ExpectOrthonormalFrame(s);
    EXPECT_NEAR(path.Project(s.position).percent, p, 1e-5) << p;
  }
}

TEST(SplinePathTest, PercentIsTheFractionOfTheDistanceAlongAWindingPath) {
  const SplinePath path = Winding();
  // Walk the curve in fine steps and compare the distance covered so far
  // with what the percent promises.
  const int steps = 20000;
  double walked = 0.0;
  glm::vec3 previous = path.EvaluatePosition(0.0);
  for (int i = 1; i <= steps; ++i) {
    const double p = static_cast<double>(i) / steps;
    const glm::vec3 position = path.EvaluatePosition(p);
    walked += glm::distance(previous, position);
    previous = position;
    // Compares at every twentieth of the path, not only at the end, so that a stretch run too fast
    // cannot be hidden by a later one run too slowly.
    if (i % 1000 == 0) {
      EXPECT_NEAR(walked, p * path.Length(), 2e-3) << p;
    }
  }
  EXPECT_NEAR(path.CalculateLength(0.25, 0.75), path.Length() / 2.0, 1e-9);
  // The order of the two percents does not matter: the result is a positive length either way.
  EXPECT_NEAR(path.CalculateLength(0.75, 0.25), path.Length() / 2.0, 1e-9);
}

TEST(SplinePathTest, ProjectionFindsTheNearestPointOfTheCurve) {
  const SplinePath path = Winding();
  // Compare against a brute-force search over a dense sampling.
  const glm::vec3 points[] = {{0, 5, 5},  {10, 0, 12}, {-1, 1, 22.5f}, {-10, 0, 20},
                              {3, 0, 30}, {8, 0, 45},  {2, -3, 0},     {0, 0, 17}};
  for (const glm::vec3& point : points) {
    double bestPercent = 0.0;
    float bestDistance = std::numeric_limits<float>::max();
    // Samples lie 0.00001 of the path apart. The strict comparison below keeps the first of
    // equally near samples.
    for (int i = 0; i <= 100000; ++i) {
      const double p = i / 100000.0;
      const float d = glm::distance(point, path.EvaluatePosition(p));
      if (d < bestDistance) {
        bestDistance = d;
        bestPercent = p;
      }
    }
    const SplineSample s = path.Project(point);
    SCOPED_TRACE(testing::Message() << "point " << point.x << "," << point.y << "," << point.z);
    EXPECT_NEAR(glm::distance(point, s.position), bestDistance, 1e-4f);
    // Looser than the distance check: around the nearest point the distance hardly changes, so
    // clearly different percents can be almost equally near.
    EXPECT_NEAR(s.percent, bestPercent, 1e-3);
  }
}

TEST(SplinePathTest, DegenerateInputGivesSafeResults) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  {
    SCOPED_TRACE("empty");
    const SplinePath path;
    EXPECT_TRUE(path.Empty());
    EXPECT_EQ(path.Length(), 0.0);
    ExpectVec(path.Evaluate(0.5).position, {0, 0, 0}, 0.0f, "position");
    EXPECT_EQ(path.Project({1, 2, 3}).percent, 0.0);
    // With no points there is no length to convert the distance by, so the percent comes back
    // unchanged.
    EXPECT_EQ(path.Travel(0.5, 10.0), 0.5);
  }
  {
    SCOPED_TRACE("one point, repeated, with a non-finite one");
    const float inf = std::numeric_limits<float>::infinity();
    // The repeated point is merged and the infinite one dropped, leaving one point and a length of
    // zero. Every percent then gives that point, and a distance maps to 0 instead of a division by
    // zero.
    const SplinePath path = Line(SplineType::Centripetal, {{1, 2, 3}, {1, 2, 3}, {inf, 0, 0}});
    EXPECT_EQ(path.PointCount(), 1u);
    EXPECT_EQ(path.Length(), 0.0);
    ExpectVec(path.Evaluate(0.7).position, {1, 2, 3}, 0.0f, "position");
    EXPECT_EQ(path.PercentAtDistance(5.0), 0.0);
  }
  {
    SCOPED_TRACE("repeated middle point and NaN percents");
    const SplinePath path =
        Line(SplineType::Centripetal, {{0, 0, 0}, {0, 0, 50}, {0, 0, 50}, {0, 0, 100}});
    EXPECT_EQ(path.PointCount(), 3u);
    EXPECT_NEAR(path.Length(), 100.0, 1e-6);
    // A NaN percent reads as 0 and one above the range as 1, so the start of the NaN travel below
    // counts as 0 and 10 of 100 units give 0.1.
    EXPECT_EQ(path.Evaluate(nan).percent, 0.0);
    EXPECT_EQ(path.Evaluate(7.0).percent, 1.0);
    EXPECT_EQ(path.Travel(nan, 10.0), 0.1);
  }
  {
    SCOPED_TRACE("vertical path");
    // Forward is parallel to the usual up here, so up x forward vanishes and cannot supply the
    // right axis. Only a proper frame is required, not a particular right or up.
    const SplinePath path = Line(SplineType::Linear, {{0, 0, 0}, {0, 10, 0}});
    const SplineSample s = path.Evaluate(0.5);
    ExpectVec(s.forward, {0, 1, 0}, 1e-5f, "forward");
    ExpectOrthonormalFrame(s);
  }
}

}  // namespace
}  // namespace engine
