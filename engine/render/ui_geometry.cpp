#include "engine/render/ui_geometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

float Cross(glm::vec2 a, glm::vec2 b) {
  return a.x * b.y - a.y * b.x;
}

using Polygon = std::vector<glm::vec2>;

// Keeps the part of a convex polygon where Cross(dir, p - point) >= 0, i.e.
// to the left of the line through `point` along `dir`.
Polygon ClipLeftOf(const Polygon& polygon, glm::vec2 point, glm::vec2 dir) {
  Polygon out;
  auto side = [&](glm::vec2 p) { return Cross(dir, p - point); };
  for (size_t i = 0; i < polygon.size(); ++i) {
    glm::vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    float sa = side(a), sb = side(b);
    if (sa >= 0.0f) out.push_back(a);
    if ((sa >= 0.0f) != (sb >= 0.0f)) out.push_back(a + (b - a) * (sa / (sa - sb)));
  }
  return out;
}

void AppendFan(std::vector<glm::vec2>& triangles, const Polygon& polygon) {
  for (size_t i = 1; i + 1 < polygon.size(); ++i)
    triangles.insert(triangles.end(), {polygon[0], polygon[i], polygon[i + 1]});
}

Polygon UnitSquare() {
  return {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
}

glm::vec2 Direction(float angle) {
  return {std::cos(angle), std::sin(angle)};
}

// The unit square inside the wedge from `start` turning counter-clockwise by
// `sweep` (at most pi, so the wedge is convex) around `centre`.
Polygon Wedge(glm::vec2 centre, float start, float sweep) {
  Polygon p = ClipLeftOf(UnitSquare(), centre, Direction(start));
  return ClipLeftOf(p, centre, -Direction(start + sweep));
}

struct RadialSetup {
  glm::vec2 centre;
  float start;  // angle (counter-clockwise from +u) where a clockwise fill starts
  float range;  // full sweep at amount 1
};

RadialSetup RadialFor(FillMethod method, int origin) {
  origin = ((origin % 4) + 4) % 4;
  switch (method) {
    case FillMethod::Radial90: {
      // Corners, going round: bottom-left, top-left, top-right, bottom-right.
      constexpr glm::vec2 kCorners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      // The edge along which the fill starts, for a clockwise fill.
      constexpr float kStarts[4] = {kPi / 2, 0.0f, -kPi / 2, kPi};
      return {kCorners[origin], kStarts[origin], kPi / 2};
    }
    case FillMethod::Radial180: {
      constexpr glm::vec2 kEdges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
      constexpr float kStarts[4] = {kPi, kPi / 2, 0.0f, -kPi / 2};
      return {kEdges[origin], kStarts[origin], kPi};
    }
    default: {
      // Radial360 starts at the centre pointing to its origin edge.
      constexpr float kStarts[4] = {-kPi / 2, 0.0f, kPi / 2, kPi};
      return {{0.5f, 0.5f}, kStarts[origin], 2 * kPi};
    }
  }
}

}  // namespace

std::vector<glm::vec2> FillTriangles(const UiFill& fill) {
  std::vector<glm::vec2> triangles;
  float amount = std::clamp(std::isnan(fill.amount) ? 0.0f : fill.amount, 0.0f, 1.0f);
  if (fill.method == FillMethod::None || amount >= 1.0f) {
    AppendFan(triangles, UnitSquare());
    return triangles;
  }
  if (amount <= 0.0f) return triangles;
  switch (fill.method) {
    case FillMethod::Horizontal: {
      float a = fill.origin == 1 ? 1.0f - amount : 0.0f;
      AppendFan(triangles, {{a, 0}, {a + amount, 0}, {a + amount, 1}, {a, 1}});
      return triangles;
    }
    case FillMethod::Vertical: {
      float a = fill.origin == 1 ? 1.0f - amount : 0.0f;
      AppendFan(triangles, {{0, a}, {1, a}, {1, a + amount}, {0, a + amount}});
      return triangles;
    }
    default:
      break;
  }
  RadialSetup setup = RadialFor(fill.method, fill.origin);
  float sweep = setup.range * amount;
  // The full fill covers angles [start - range, start]. Clockwise turns down
  // from `start`; counter-clockwise turns up from the other end.
  float from = fill.clockwise ? setup.start - sweep : setup.start - setup.range;
  // Above half a turn the wedge is not convex: cut it into two halves.
  while (sweep > 1e-6f) {
    float part = std::min(sweep, kPi);
    AppendFan(triangles, Wedge(setup.centre, from, part));
    from += part;
    sweep -= part;
  }
  return triangles;
}

float TriangleListArea(const std::vector<glm::vec2>& triangles) {
  float area = 0.0f;
  for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    area +=
        std::abs(Cross(triangles[i + 1] - triangles[i], triangles[i + 2] - triangles[i])) * 0.5f;
  return area;
}

}  // namespace engine
