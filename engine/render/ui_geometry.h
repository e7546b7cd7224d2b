#pragma once
// Geometry of partly filled images (health bars, timers, radial gauges).
//
// The fill is computed in the image's unit square (u right, v up, both 0..1)
// and comes out as a triangle list; the UI pass maps it onto the rectangle
// and the sprite. Angles are measured in the unit square, so a radial fill
// of 0.5 halves any rectangle.
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

enum class FillMethod {
  None,        // the whole image
  Horizontal,  // origin 0: from the left, 1: from the right
  Vertical,    // origin 0: from the bottom, 1: from the top
  Radial90,    // around a corner; origin 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right
  Radial180,   // around an edge's middle; origin 0 bottom, 1 left, 2 top, 3 right
  Radial360,   // around the centre; origin 0 bottom, 1 right, 2 top, 3 left
};

struct UiFill {
  FillMethod method = FillMethod::None;
  int origin = 0;
  float amount = 1.0f;    // 0..1, clamped
  bool clockwise = true;  // radial fills only
};

// Triangles (three points each) covering the filled part of the unit square.
std::vector<glm::vec2> FillTriangles(const UiFill& fill);

// Area of a triangle list, for checks.
float TriangleListArea(const std::vector<glm::vec2>& triangles);

}  // namespace engine
