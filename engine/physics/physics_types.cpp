/*
 * Backs the types of the physics headers with name tables for the enums and multipliers for frozen
 * axes. Each EnumNames overload picks its table by argument type alone and ignores the value; the
 * returned span stays valid because the table is static.
 */
#include "engine/physics/physics_types.h"

namespace engine {

std::span<const std::string_view> EnumNames(ForceMode) {
  static constexpr std::array<std::string_view, 4> kNames = {"Force", "Acceleration", "Impulse",
                                                             "VelocityChange"};
  return kNames;
}

std::span<const std::string_view> EnumNames(RigidbodyInterpolation) {
  static constexpr std::array<std::string_view, 2> kNames = {"None", "Interpolate"};
  return kNames;
}

std::span<const std::string_view> EnumNames(CollisionDetectionMode) {
  static constexpr std::array<std::string_view, 2> kNames = {"Discrete", "Continuous"};
  return kNames;
}

std::span<const std::string_view> EnumNames(Axis) {
  static constexpr std::array<std::string_view, 3> kNames = {"X", "Y", "Z"};
  return kNames;
}

// Built afresh from the flags on each call: freezePositionY alone gives {1, 0, 1}.
glm::vec3 RigidbodyConstraints::LinearFactor() const {
  return {freezePositionX ? 0.0f : 1.0f, freezePositionY ? 0.0f : 1.0f,
          freezePositionZ ? 0.0f : 1.0f};
}

// Same mapping for the rotation flags, so FreezeRotation() gives {0, 0, 0}.
glm::vec3 RigidbodyConstraints::AngularFactor() const {
  return {freezeRotationX ? 0.0f : 1.0f, freezeRotationY ? 0.0f : 1.0f,
          freezeRotationZ ? 0.0f : 1.0f};
}

}  // namespace engine
