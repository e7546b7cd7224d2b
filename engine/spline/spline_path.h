#pragma once
// SplinePath: a smooth path through control points, parameterised by arc length.
//
// A position on the path is a `percent` in [0, 1]: the fraction of the path's
// length travelled from its first point, so equal steps of percent are equal
// distances. The path offers what runners, rolling balls and followers need:
// evaluate a percent (position and a frame: forward, right, up, rotation),
// project a world point to the nearest percent, travel a distance from a
// percent, and the length.
//
// Curves: centripetal Catmull-Rom (the default: no cusps or loops between
// close points), uniform Catmull-Rom, or straight segments. Open paths pass
// through every point from the first to the last; closed paths also join the
// last point back to the first. The frame uses a fixed world up (default +Y):
// forward is the tangent, right = normalize(cross(up, forward)), up =
// cross(forward, right); the rotation turns local +Z to forward and +Y to up.
// Where the tangent is parallel to the world up, right falls back to the
// world +X made perpendicular to forward. Repeated consecutive points (and a
// closed path's last point equal to its first) are merged.
//
// The arc-length table is built once per Set(); every query after that is
// cheap (evaluate: a binary search; project: the table's chords of the
// segments whose bounding sphere could hold a nearer point, then a few
// refinement steps), so many projections per frame are fine.
// Plain value type, no scene, no global state. Not offered: per-point roll or
// normals, variable width, editing single points (Set the whole list again).
#include <cstddef>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

enum class SplineType { Centripetal, CatmullRom, Linear };

enum class SplineDirection { Forward, Backward };

struct SplinePathDef {
  std::vector<glm::vec3> points;  // world positions; non-finite points are skipped
  bool closed = false;
  SplineType type = SplineType::Centripetal;
  glm::vec3 worldUp{0.0f, 1.0f, 0.0f};
  int samplesPerSegment = 32;  // arc-length table resolution (clamped to 2 .. 1024)
};

// One evaluated point of a path.
struct SplineSample {
  glm::vec3 position{0.0f};
  glm::vec3 forward{0.0f, 0.0f, 1.0f};
  glm::vec3 right{1.0f, 0.0f, 0.0f};
  glm::vec3 up{0.0f, 1.0f, 0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  double percent = 0.0;
};

class SplinePath {
 public:
  SplinePath() = default;
  explicit SplinePath(SplinePathDef def) { Set(std::move(def)); }

  // Replaces the points and settings and rebuilds the arc-length table.
  void Set(SplinePathDef def);
  const SplinePathDef& Def() const { return def_; }

  // Control points actually used (the non-finite ones dropped).
  std::size_t PointCount() const { return points_.size(); }
  bool Closed() const { return def_.closed; }
  // A path with no points evaluates to the origin with the identity frame;
  // one point (or all points equal) gives length 0 and that point everywhere.
  bool Empty() const { return points_.empty(); }

  double Length() const { return totalLength_; }
  // Length of the stretch between two percents (order does not matter).
  double CalculateLength(double from = 0.0, double to = 1.0) const;

  // Percent <-> distance from the start. Both clamp to the path: a distance at
  // or beyond the length maps to exactly 1, at or below 0 to exactly 0.
  double DistanceAt(double percent) const;
  double PercentAtDistance(double distance) const;

  SplineSample Evaluate(double percent) const;
  glm::vec3 EvaluatePosition(double percent) const;

  // The sample nearest to `point` among percents in [from, to] (swapped if
  // given the wrong way round; both clamped to 0 .. 1).
  SplineSample Project(const glm::vec3& point, double from = 0.0, double to = 1.0) const;

  // The percent reached by moving `distance` along the path from `from` in
  // `direction`, clamped to 0 .. 1 (also on closed paths: a follower that
  // wants to wrap works with DistanceAt/PercentAtDistance itself). A negative
  // distance moves the other way. Reaching an end gives exactly 0 or 1.
  double Travel(double from, double distance,
                SplineDirection direction = SplineDirection::Forward) const;

 private:
  struct Segment {
    // Cubic polynomial in u in [0, 1]: ((a u + b) u + c) u + d.
    glm::dvec3 a{0.0}, b{0.0}, c{0.0}, d{0.0};
  };
  struct TableEntry {
    double distance = 0.0;  // from the path's start
    glm::dvec3 position{0.0};
  };

  void BuildSegments();
  void BuildTable();
  // Global curve parameter: segment index + u, in [0, segmentCount].
  double ParameterAtDistance(double distance) const;
  glm::dvec3 PositionAt(double parameter) const;
  glm::dvec3 TangentAt(double parameter) const;
  glm::dvec3 SecondDerivativeAt(double parameter) const;
  double DistanceAtParameter(double parameter) const;
  SplineSample SampleAt(double distance) const;
  SplineSample SampleAtParameter(double parameter) const;
  double ClampPercent(double percent) const;

  SplinePathDef def_;
  std::vector<glm::dvec3> points_;
  std::vector<Segment> segments_;
  struct Bound {
    glm::dvec3 center{0.0};
    double radius = 0.0;
  };
  std::vector<TableEntry> table_;  // samplesPerSegment entries per segment, plus the end
  std::vector<Bound> bounds_;      // one per segment
  int samplesPerSegment_ = 32;
  double totalLength_ = 0.0;
};

}  // namespace engine
