#pragma once
// SplineComponent: a SplinePath placed in the scene.
//
// The control points are authored in the object's local space ("points":
// [[0, 0, 0], [0, 0, 10], ...], "closed", "curve": "Centripetal" |
// "CatmullRom" | "Linear"); every query is in world space, so moving,
// turning or scaling the object moves the path. The world path is rebuilt
// only when the points or the object's world matrix changed, so projecting
// many times per frame costs what SplinePath costs.
//
//   const engine::SplineSample s = spline.Project(ball.Position());
//   percent = spline.Travel(percent, speed * dt, engine::SplineDirection::Backward);
#include <span>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/component.h"
#include "engine/spline/spline_path.h"

namespace engine {

class ComponentRegistry;

std::span<const std::string_view> EnumNames(SplineType);
std::span<const std::string_view> EnumNames(SplineDirection);

class SplineComponent : public Component {
 public:
  void Fields(FieldVisitor& v) override;

  // Local-space control points; setting them rebuilds the path on next use.
  const std::vector<glm::vec3>& Points() const { return points_; }
  void SetPoints(std::vector<glm::vec3> localPoints);
  bool Closed() const { return closed_; }
  void SetClosed(bool closed);
  SplineType Type() const { return type_; }
  void SetType(SplineType type);

  // The path in world space.
  const SplinePath& Path() const;
  double Length() const { return Path().Length(); }
  SplineSample Evaluate(double percent) const { return Path().Evaluate(percent); }
  glm::vec3 EvaluatePosition(double percent) const { return Path().EvaluatePosition(percent); }
  SplineSample Project(const glm::vec3& worldPoint, double from = 0.0, double to = 1.0) const {
    return Path().Project(worldPoint, from, to);
  }
  double Travel(double from, double distance,
                SplineDirection direction = SplineDirection::Forward) const {
    return Path().Travel(from, distance, direction);
  }

 private:
  std::vector<glm::vec3> points_;
  bool closed_ = false;
  SplineType type_ = SplineType::Centripetal;
  int samplesPerSegment_ = 32;

  mutable SplinePath path_;
  mutable glm::mat4 builtFor_{0.0f};
  mutable bool dirty_ = true;
};

void RegisterSplineComponents(ComponentRegistry& registry);

}  // namespace engine
