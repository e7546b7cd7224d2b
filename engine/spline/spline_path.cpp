/*
 * Builds a smooth or straight path through control points and answers queries by arc length. Set
 * cleans the points, turns each pair of neighbours into a cubic, then samples those cubics into a
 * table of cumulative distances and positions. A percent is a fraction of total length, while the
 * internal parameter is a segment index plus a fraction within it; the table converts between
 * distance and parameter. The evaluators of the cubics need at least one segment, so the public
 * queries deal with empty and single-point paths before reaching them.
 */
#include "engine/spline/spline_path.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

namespace engine {

namespace {

// Neighbouring points closer than this count as one, since they would give a segment with no
// usable direction.
constexpr double kMergeDistance = 1e-7;
constexpr double kMinKnotInterval = 1e-6;
// Three-point Gauss-Legendre nodes and weights on [-1, 1].
constexpr double kNodes[3] = {-0.7745966692414834, 0.0, 0.7745966692414834};
constexpr double kWeights[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};

bool Finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The distance raised to alpha: with alpha 0.5, points 9 units apart get an interval of 3. The
// lower limit keeps the divisions in BuildSegments away from zero.
double KnotInterval(const glm::dvec3& a, const glm::dvec3& b, double alpha) {
  if (alpha == 0.0) return 1.0;
  return std::max(std::pow(glm::distance(a, b), alpha), kMinKnotInterval);
}

}  // namespace

void SplinePath::Set(SplinePathDef def) {
  def_ = std::move(def);
  // BuildTable and the look-ups divide by this count, so it must never be zero; a request for 0
  // becomes 2.
  samplesPerSegment_ = std::clamp(def_.samplesPerSegment, 2, 1024);
  points_.clear();
  for (const glm::vec3& p : def_.points) {
    // One NaN or infinite coordinate would spread into every distance after it, so such a point is
    // left out.
    if (!Finite(p)) continue;
    glm::dvec3 dp(p);
    // Compared with the last point kept, not the last one read, so a cluster of tiny steps cannot
    // slip through one by one.
    if (!points_.empty() && glm::distance(points_.back(), dp) < kMergeDistance) continue;
    points_.push_back(dp);
  }
  // A closed path joins its last point to its first by itself. If the input already repeats the
  // first point at the end, the copy must go or the closing segment would have no length.
  if (def_.closed && points_.size() > 1 &&
      glm::distance(points_.front(), points_.back()) < kMergeDistance) {
    points_.pop_back();
  }
  // The order matters: the table is sampled from the segments.
  BuildSegments();
  BuildTable();
}

void SplinePath::BuildSegments() {
  segments_.clear();
  const std::size_t n = points_.size();
  if (n < 2) return;
  // Four points give three segments when open and four when closed, the last one leading back to
  // the first point.
  const std::size_t count = def_.closed ? n : n - 1;
  const double alpha = def_.type == SplineType::Centripetal ? 0.5 : 0.0;
  auto at = [&](std::ptrdiff_t i) -> glm::dvec3 {
    const auto sn = static_cast<std::ptrdiff_t>(n);
    // The remainder of a negative index is negative in C++, so the size is added and the remainder
    // taken again: with 4 points, -1 becomes 3.
    if (def_.closed) return points_[static_cast<std::size_t>(((i % sn) + sn) % sn)];
    // Open ends continue straight beyond the first and last points.
    if (i < 0) return 2.0 * points_[0] - points_[1];
    // Mirrors the neighbour through the end point: if the last two points are at 0 and 10, the
    // extra one is at 20.
    if (i >= sn) return 2.0 * points_[n - 1] - points_[n - 2];
    return points_[static_cast<std::size_t>(i)];
  };
  segments_.reserve(count);
  for (std::size_t s = 0; s < count; ++s) {
    const auto i = static_cast<std::ptrdiff_t>(s);
    const glm::dvec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    Segment seg;
    // The position becomes p1 + u * (p2 - p1). Only c and d are assigned, so this needs a Segment
    // whose a and b start at zero.
    if (def_.type == SplineType::Linear) {
      seg.c = p2 - p1;
      seg.d = p1;
      segments_.push_back(seg);
      continue;
    }
    // Catmull-Rom as a cubic Hermite segment with tangents from the
    // non-uniform knot spacing (alpha 0.5: centripetal, 0: uniform).
    const double t01 = KnotInterval(p0, p1, alpha);
    const double t12 = KnotInterval(p1, p2, alpha);
    const double t23 = KnotInterval(p2, p3, alpha);
    // The tangents are scaled by t12 so that they are per unit of u, which runs from 0 to 1 on
    // every segment. With all intervals at 1, m1 reduces to (p2 - p0) / 2.
    const glm::dvec3 m1 = t12 * ((p1 - p0) / t01 - (p2 - p0) / (t01 + t12) + (p2 - p1) / t12);
    const glm::dvec3 m2 = t12 * ((p2 - p1) / t12 - (p3 - p1) / (t12 + t23) + (p3 - p2) / t23);
    // The coefficients make a*u^3 + b*u^2 + c*u + d equal p1 at u = 0 and p2 at u = 1, with slopes
    // m1 and m2 there. The next segment computes the same direction at the shared point, so the
    // path has no corner.
    seg.a = 2.0 * p1 - 2.0 * p2 + m1 + m2;
    seg.b = -3.0 * p1 + 3.0 * p2 - 2.0 * m1 - m2;
    seg.c = m1;
    seg.d = p1;
    segments_.push_back(seg);
  }
}

// Entry g of the table belongs to parameter g / k, with one extra entry for the very end. The
// look-ups rely on this fixed spacing and on distances that never decrease.
void SplinePath::BuildTable() {
  table_.clear();
  bounds_.clear();
  totalLength_ = 0.0;
  if (segments_.empty()) return;
  const int k = samplesPerSegment_;
  table_.reserve(segments_.size() * static_cast<std::size_t>(k) + 1);
  // Gauss-Legendre quadrature of the curve's speed on each sub-interval.
  double distance = 0.0;
  for (std::size_t s = 0; s < segments_.size(); ++s) {
    for (int i = 0; i < k; ++i) {
      const double p0 = static_cast<double>(s) + static_cast<double>(i) / k;
      // Stored before this sub-interval's length is added, so the entry holds the distance at its
      // start.
      table_.push_back({distance, PositionAt(p0)});
      const double half = 0.5 / k;
      const double mid = p0 + half;
      double length = 0.0;
      // The nodes are scaled from [-1, 1] to the sub-interval around mid. The weights sum to 2, so
      // multiplying by half turns the weighted speeds into a length.
      for (int q = 0; q < 3; ++q)
        length += kWeights[q] * glm::length(TangentAt(mid + kNodes[q] * half));
      distance += length * half;
    }
  }
  table_.push_back({distance, PositionAt(static_cast<double>(segments_.size()))});
  totalLength_ = distance;

  // A sphere around each segment's samples (and so around its chords).
  bounds_.assign(segments_.size(), {});
  const auto kk = static_cast<std::size_t>(k);
  for (std::size_t s = 0; s < segments_.size(); ++s) {
    glm::dvec3 lo = table_[s * kk].position, hi = lo;
    // The upper end is included because a segment's last sample is also the first of the next, and
    // its final chord ends there.
    for (std::size_t g = s * kk; g <= s * kk + kk; ++g) {
      lo = glm::min(lo, table_[g].position);
      hi = glm::max(hi, table_[g].position);
    }
    Bound& b = bounds_[s];
    // The centre of the bounding box is not the tightest choice, but the radius is then taken from
    // the farthest sample, so the sphere still contains them all.
    b.center = 0.5 * (lo + hi);
    for (std::size_t g = s * kk; g <= s * kk + kk; ++g)
      b.radius = std::max(b.radius, glm::distance(b.center, table_[g].position));
  }
}

// A parameter of 2.25 means a quarter of the way through segment 2. At least one segment must
// exist, because the size minus one would wrap around on an empty list.
glm::dvec3 SplinePath::PositionAt(double parameter) const {
  const double maxSeg = static_cast<double>(segments_.size() - 1);
  // The end of a three-segment path has parameter 3; the index is held at 2 and u becomes 1, which
  // gives the last point.
  const double segIndex = std::clamp(std::floor(parameter), 0.0, maxSeg);
  const double u = std::clamp(parameter - segIndex, 0.0, 1.0);
  const Segment& s = segments_[static_cast<std::size_t>(segIndex)];
  return ((s.a * u + s.b) * u + s.c) * u + s.d;
}

// The derivative with respect to u, not a unit vector: its length is the speed that the arc-length
// integrals add up.
glm::dvec3 SplinePath::TangentAt(double parameter) const {
  const double maxSeg = static_cast<double>(segments_.size() - 1);
  const double segIndex = std::clamp(std::floor(parameter), 0.0, maxSeg);
  const double u = std::clamp(parameter - segIndex, 0.0, 1.0);
  const Segment& s = segments_[static_cast<std::size_t>(segIndex)];
  return (3.0 * s.a * u + 2.0 * s.b) * u + s.c;
}

glm::dvec3 SplinePath::SecondDerivativeAt(double parameter) const {
  const double maxSeg = static_cast<double>(segments_.size() - 1);
  const double segIndex = std::clamp(std::floor(parameter), 0.0, maxSeg);
  const double u = std::clamp(parameter - segIndex, 0.0, 1.0);
  const Segment& s = segments_[static_cast<std::size_t>(segIndex)];
  return 6.0 * s.a * u + 2.0 * s.b;
}

// Takes the table's distance at the start of the enclosing sub-interval and integrates only the
// remainder, with the same quadrature as BuildTable so that the two agree.
double SplinePath::DistanceAtParameter(double parameter) const {
  const double step = 1.0 / samplesPerSegment_;
  const double maxParam = static_cast<double>(segments_.size());
  const double p = std::clamp(parameter, 0.0, maxParam);
  std::size_t g = static_cast<std::size_t>(std::floor(p / step));
  // At the very end of the path the index would name the final entry, which starts no
  // sub-interval.
  g = std::min(g, table_.size() - 2);
  const double start = static_cast<double>(g) * step;
  const double half = 0.5 * (p - start);
  const double mid = start + half;
  double length = 0.0;
  for (int q = 0; q < 3; ++q)
    length += kWeights[q] * glm::length(TangentAt(mid + kNodes[q] * half));
  // Rounding in the partial integral must not push the result past the total.
  return std::min(table_[g].distance + length * half, totalLength_);
}

// The inverse of DistanceAtParameter: it finds the sub-interval, guesses linearly inside it, then
// corrects the guess once.
double SplinePath::ParameterAtDistance(double distance) const {
  const double s = std::clamp(distance, 0.0, totalLength_);
  auto it = std::upper_bound(table_.begin(), table_.end(), s,
                             [](double value, const TableEntry& e) { return value < e.distance; });
  // upper_bound finds the first entry beyond s, so the one before it starts the sub-interval. With
  // distances 0, 2 and 5 and s = 3, that is entry 1, and the fraction is 1/3.
  std::size_t g = it == table_.begin() ? 0 : static_cast<std::size_t>(it - table_.begin()) - 1;
  g = std::min(g, table_.size() - 2);
  const double d0 = table_[g].distance, d1 = table_[g + 1].distance;
  // Two equal distances mean a stretch without length, where dividing would give NaN.
  const double frac = d1 > d0 ? (s - d0) / (d1 - d0) : 0.0;
  const double step = 1.0 / samplesPerSegment_;
  const double start = static_cast<double>(g) * step;
  double parameter = start + frac * step;
  // One Newton step on the arc length inside the sub-interval corrects the
  // linear guess where the curve's speed changes along it.
  const double speed = glm::length(TangentAt(parameter));
  // A point where the curve stands still has no speed to divide by, so the linear guess is kept.
  if (speed > 1e-12) {
    const double half = 0.5 * (parameter - start);
    const double mid = start + half;
    const double node = 0.5773502691896258 * half;  // two-point Gauss
    const double travelled =
        half * (glm::length(TangentAt(mid - node)) + glm::length(TangentAt(mid + node)));
    // The remaining distance divided by the speed is the parameter correction. The clamp keeps a
    // large correction from leaving the sub-interval that the table chose.
    parameter = std::clamp(parameter + (s - d0 - travelled) / speed, start, start + step);
  }
  return parameter;
}

double SplinePath::ClampPercent(double percent) const {
  // std::clamp would return NaN unchanged.
  if (std::isnan(percent)) return 0.0;
  return std::clamp(percent, 0.0, 1.0);
}

double SplinePath::DistanceAt(double percent) const {
  return ClampPercent(percent) * totalLength_;
}

// Gives exactly 0.0 and 1.0 at and beyond the ends, which SplineFollower compares against. A path
// without length maps every distance to 0.
double SplinePath::PercentAtDistance(double distance) const {
  if (std::isnan(distance) || totalLength_ <= 0.0 || distance <= 0.0) return 0.0;
  if (distance >= totalLength_) return 1.0;
  return std::clamp(distance / totalLength_, 0.0, 1.0);
}

// The order of the arguments does not matter. On a closed path the stretch across the joint is not
// considered: from 0.9 to 0.1 measures 0.8 of the length.
double SplinePath::CalculateLength(double from, double to) const {
  return std::abs(DistanceAt(to) - DistanceAt(from));
}

SplineSample SplinePath::SampleAt(double distance) const {
  // With a single usable point the sample sits on it and keeps its default orientation; with none,
  // the position is the default too.
  if (segments_.empty()) {
    SplineSample out;
    if (!points_.empty()) out.position = glm::vec3(points_.front());
    return out;
  }
  SplineSample out = SampleAtParameter(ParameterAtDistance(distance));
  out.percent = PercentAtDistance(distance);
  return out;
}

SplineSample SplinePath::SampleAtParameter(double parameter) const {
  SplineSample out;
  out.position = glm::vec3(PositionAt(parameter));

  glm::dvec3 tangent = TangentAt(parameter);
  if (glm::length(tangent) < 1e-9) {
    // A stationary point of the cubic: take the chord around it instead.
    const double h = 1.0 / samplesPerSegment_;
    const double maxParam = static_cast<double>(segments_.size());
    // The chord is cut short at the ends of the path, so there it reaches to one side only.
    tangent =
        PositionAt(std::min(parameter + h, maxParam)) - PositionAt(std::max(parameter - h, 0.0));
  }
  // If even the chord has no length, +Z stands in so that normalize never divides by zero.
  glm::dvec3 forward = glm::length(tangent) > 1e-12 ? glm::normalize(tangent) : glm::dvec3(0, 0, 1);
  glm::dvec3 up(def_.worldUp);
  if (glm::length(up) < 1e-9 || !Finite(def_.worldUp)) up = glm::dvec3(0, 1, 0);
  up = glm::normalize(up);
  // With up along +Y and forward along +Z this gives +X. The operand order fixes the handedness of
  // the whole frame.
  glm::dvec3 right = glm::cross(up, forward);
  // A path running along the up vector leaves no cross product to use. The X axis with its forward
  // part removed takes over, and if forward lies along X as well, the cross product with Z does.
  if (glm::length(right) < 1e-6) {
    const glm::dvec3 x(1, 0, 0);
    right = x - glm::dot(x, forward) * forward;
    if (glm::length(right) < 1e-6) right = glm::cross(glm::dvec3(0, 0, 1), forward);
  }
  right = glm::normalize(right);
  // Recomputed from the other two, so up is perpendicular to a sloping path and may differ from
  // worldUp.
  const glm::dvec3 frameUp = glm::cross(forward, right);

  out.forward = glm::vec3(forward);
  out.right = glm::vec3(right);
  out.up = glm::vec3(frameUp);
  // The three vectors are the matrix columns, so the rotation takes X to right, Y to up and Z to
  // forward.
  out.rotation = glm::normalize(glm::quat_cast(glm::mat3(out.right, out.up, out.forward)));
  return out;
}

SplineSample SplinePath::Evaluate(double percent) const {
  const double p = ClampPercent(percent);
  SplineSample out = SampleAt(p * totalLength_);
  // Restores the exact percent asked for, since going through distance and back can change the
  // last digits, and a path without length would report 0.
  out.percent = p;
  return out;
}

// Skips building the frame, so it suits callers that need only the point.
glm::vec3 SplinePath::EvaluatePosition(double percent) const {
  if (points_.empty()) return glm::vec3(0.0f);
  if (segments_.empty()) return glm::vec3(points_.front());
  return glm::vec3(PositionAt(ParameterAtDistance(DistanceAt(percent))));
}

SplineSample SplinePath::Project(const glm::vec3& point, double from, double to) const {
  double lo = ClampPercent(from), hi = ClampPercent(to);
  // A reversed range means the same stretch, not one across the joint of a closed path.
  if (lo > hi) std::swap(lo, hi);
  if (segments_.empty() || totalLength_ <= 0.0 || !Finite(point)) return Evaluate(lo);
  const double dLo = lo * totalLength_, dHi = hi * totalLength_;
  if (dHi <= dLo) return Evaluate(lo);

  // Nearest point on the table's chords, restricted to [dLo, dHi]. Segments
  // are visited nearest bounding sphere first, and those whose sphere is
  // farther than the best chord so far are skipped.
  const glm::dvec3 q(point);
  // A negative bestSq means that no chord has been measured yet.
  double bestDistance = dLo, bestSq = -1.0;
  std::size_t bestChord = 0;
  auto scanChords = [&](std::size_t first, std::size_t last) {
    for (std::size_t g = first; g < last; ++g) {
      const TableEntry& e0 = table_[g];
      const TableEntry& e1 = table_[g + 1];
      // Table distances never decrease, so a chord before the range is skipped and the first one
      // past it ends the scan.
      if (e1.distance < dLo) continue;
      if (e0.distance > dHi) break;
      const double span = e1.distance - e0.distance;
      // Cuts the chord to the allowed range: for a chord from 4 to 6 and dLo = 5, t0 is 0.5. A
      // chord without length is used whole.
      const double t0 = span > 0.0 ? std::clamp((dLo - e0.distance) / span, 0.0, 1.0) : 0.0;
      const double t1 = span > 0.0 ? std::clamp((dHi - e0.distance) / span, 0.0, 1.0) : 1.0;
      const glm::dvec3 a = glm::mix(e0.position, e1.position, t0);
      const glm::dvec3 b = glm::mix(e0.position, e1.position, t1);
      const glm::dvec3 ab = b - a;
      const double abSq = glm::dot(ab, ab);
      const double t = abSq > 0.0 ? std::clamp(glm::dot(q - a, ab) / abSq, 0.0, 1.0) : 0.0;
      const glm::dvec3 c = a + ab * t;
      const double sq = glm::dot(q - c, q - c);
      // Ties go to the earlier chord, whatever order the segments came in.
      if (bestSq < 0.0 || sq < bestSq || (sq == bestSq && g < bestChord)) {
        bestSq = sq;
        // Turns the position on the trimmed chord back into a path distance, treating distance as
        // linear along the chord.
        bestDistance = e0.distance + span * (t0 + (t1 - t0) * t);
        bestChord = g;
      }
    }
  };
  const auto k = static_cast<std::size_t>(samplesPerSegment_);
  struct Candidate {
    double lowerSq;
    std::size_t segment;
  };
  std::vector<Candidate> candidates;
  candidates.reserve(segments_.size());
  for (std::size_t seg = 0; seg < segments_.size(); ++seg) {
    if (table_[seg * k + k].distance < dLo || table_[seg * k].distance > dHi) continue;
    // No chord of the segment can be nearer than this. A point inside the sphere gives 0, so its
    // segment is never ruled out early.
    const double lower = std::max(0.0, glm::distance(q, bounds_[seg].center) - bounds_[seg].radius);
    candidates.push_back({lower * lower, seg});
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.lowerSq < b.lowerSq; });
  for (const Candidate& c : candidates) {
    // The candidates are sorted, so all later ones are at least as far. Equality continues,
    // because an equally near chord may lie earlier on the path and win the tie.
    if (bestSq >= 0.0 && c.lowerSq > bestSq) break;
    scanChords(c.segment * k, c.segment * k + k);
  }

  // Refine on the curve itself: Newton steps on the squared distance over
  // the curve parameter, kept near the chord that won (so a point at a centre
  // of curvature cannot wander off to another stretch) and taken only when
  // they bring the point closer.
  const std::size_t lowIndex = bestChord > 0 ? bestChord - 1 : 0;
  // The window spans the winning chord and one on either side, held within the table.
  const std::size_t highIndex = std::min(bestChord + 2, table_.size() - 1);
  const double step = 1.0 / samplesPerSegment_;
  // The caller's range also limits the window, so refining cannot leave [dLo, dHi].
  const double windowLo = std::max(ParameterAtDistance(dLo), static_cast<double>(lowIndex) * step);
  const double windowHi = std::min(ParameterAtDistance(dHi), static_cast<double>(highIndex) * step);
  double u = std::clamp(ParameterAtDistance(bestDistance), windowLo, windowHi);
  auto squared = [&](double parameter) {
    const glm::dvec3 r = PositionAt(parameter) - q;
    return glm::dot(r, r);
  };
  double f = squared(u);
  for (int iteration = 0; iteration < 12; ++iteration) {
    const glm::dvec3 r = PositionAt(u) - q;
    const glm::dvec3 d1 = TangentAt(u);
    const glm::dvec3 d2 = SecondDerivativeAt(u);
    // g1 and g2 are half the first and second derivatives of the squared distance; the halves
    // cancel in g1 / g2.
    const double g1 = glm::dot(r, d1);
    const double g2 = glm::dot(d1, d1) + glm::dot(r, d2);
    // Where g2 is not clearly positive, a Newton step could head for the farthest point, so a
    // plain downhill step scaled by the squared speed is used.
    double delta = g2 > 1e-12 ? -g1 / g2 : -g1 / std::max(glm::dot(d1, d1), 1e-12);
    bool improved = false;
    // An overshooting step is halved up to eight times until the point gets closer. If none does,
    // u is already as good as this search can make it.
    for (int halving = 0; halving < 8; ++halving) {
      const double next = std::clamp(u + delta, windowLo, windowHi);
      const double fn = squared(next);
      if (fn < f) {
        // A gain from a negligible move is kept, but it ends the iteration.
        improved = std::abs(next - u) > 1e-13;
        u = next;
        f = fn;
        break;
      }
      delta *= 0.5;
    }
    if (!improved) break;
  }
  const double distance = DistanceAtParameter(u);
  double percent = PercentAtDistance(distance);
  // At the edge of the range the caller gets back exactly the limit it passed, not a value off by
  // rounding. The distance test is needed because the window may end at a neighbouring chord
  // instead.
  if (u <= windowLo && distance <= dLo + 1e-9) percent = lo;
  if (u >= windowHi && distance >= dHi - 1e-9) percent = hi;
  SplineSample best = SampleAtParameter(u);
  best.percent = percent;
  return best;
}

double SplinePath::Travel(double from, double distance, SplineDirection direction) const {
  const double start = ClampPercent(from);
  if (std::isnan(distance) || totalLength_ <= 0.0) return start;
  const double signedDistance = direction == SplineDirection::Forward ? distance : -distance;
  // Returns the start untouched, with no rounding from the trip through distance.
  if (signedDistance == 0.0) return start;
  return PercentAtDistance(start * totalLength_ + signedDistance);
}

}  // namespace engine
