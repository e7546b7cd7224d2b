/*
 * Keeps a world-space path in step with local control points and the object's transform. Every
 * edit only marks the path stale; the rebuild waits until Path() is called, so several edits in a
 * row cost one rebuild.
 */
#include "engine/spline/spline_component.h"

#include <array>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/spline/spline_follower.h"

namespace engine {

std::span<const std::string_view> EnumNames(SplineType) {
  static constexpr std::array<std::string_view, 3> kNames = {"Centripetal", "CatmullRom", "Linear"};
  return kNames;
}

std::span<const std::string_view> EnumNames(SplineDirection) {
  static constexpr std::array<std::string_view, 2> kNames = {"Forward", "Backward"};
  return kNames;
}

void SplineComponent::Fields(FieldVisitor& v) {
  v("points", points_);
  v("closed", closed_);
  v("curve", type_);  // "type" names the component in templates
  v("samplesPerSegment", samplesPerSegment_);
  // Set on every visit, since a visitor may have written to the fields without going through the
  // setters.
  dirty_ = true;
}

void SplineComponent::SetPoints(std::vector<glm::vec3> localPoints) {
  points_ = std::move(localPoints);
  dirty_ = true;
}

void SplineComponent::SetClosed(bool closed) {
  closed_ = closed;
  dirty_ = true;
}

void SplineComponent::SetType(SplineType type) {
  type_ = type;
  dirty_ = true;
}

// Returns a reference to the cached member, so a later call that rebuilds changes what an earlier
// reference shows.
const SplinePath& SplineComponent::Path() const {
  const glm::mat4 world = GetTransform().LocalToWorld();
  // The matrix is compared exactly, so any movement of the object or its parents triggers a
  // rebuild.
  if (!dirty_ && world == builtFor_) return path_;
  SplinePathDef def;
  def.closed = closed_;
  def.type = type_;
  def.samplesPerSegment = samplesPerSegment_;
  def.points.reserve(points_.size());
  // The w of 1 makes the matrix's translation apply to the point.
  for (const glm::vec3& p : points_) def.points.push_back(glm::vec3(world * glm::vec4(p, 1.0f)));
  path_.Set(std::move(def));
  builtFor_ = world;
  dirty_ = false;
  return path_;
}

void RegisterSplineComponents(ComponentRegistry& registry) {
  registry.Register<SplineComponent>("SplineComponent");
  registry.Register<SplineFollower>("SplineFollower");
}

}  // namespace engine
