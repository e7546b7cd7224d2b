#pragma once
// Small value types shared by the physics headers: layer masks, force modes,
// body options and poses.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/fields.h"

namespace engine {

// One bit per named layer (engine.Layers()); bit n is layer n.
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
constexpr LayerMask LayerBit(int layer) {
  return (layer >= 0 && layer < 32) ? (LayerMask{1} << layer) : LayerMask{0};
}

// How AddForce / AddTorque read their vector:
//   Force           newtons, spread over the next step (mass matters)
//   Acceleration    metres per second squared over the next step (mass ignored)
//   Impulse         newton-seconds, at once (mass matters)
//   VelocityChange  metres per second, at once (mass ignored)
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
std::span<const std::string_view> EnumNames(ForceMode);

// A flag the renderer reads: blend the drawn pose between the last two steps.
enum class RigidbodyInterpolation { None, Interpolate };
std::span<const std::string_view> EnumNames(RigidbodyInterpolation);

// Continuous detection sweeps fast, small bodies so they do not pass through
// thin colliders in one step; it costs a little more.
enum class CollisionDetectionMode { Discrete, Continuous };
std::span<const std::string_view> EnumNames(CollisionDetectionMode);

// Whether ray casts and overlap queries see trigger colliders.
enum class QueryTriggers { Ignore, Collide };

// Motion the solver may not produce, in world axes.
struct RigidbodyConstraints {
  bool freezePositionX = false;
  bool freezePositionY = false;
  bool freezePositionZ = false;
  bool freezeRotationX = false;
  bool freezeRotationY = false;
  bool freezeRotationZ = false;

  static constexpr RigidbodyConstraints None() { return {}; }
  static constexpr RigidbodyConstraints FreezePosition() {
    return {true, true, true, false, false, false};
  }
  static constexpr RigidbodyConstraints FreezeRotation() {
    return {false, false, false, true, true, true};
  }
  static constexpr RigidbodyConstraints FreezeAll() { return {true, true, true, true, true, true}; }

  // 1 where the body may move, 0 where it is frozen.
  glm::vec3 LinearFactor() const;
  glm::vec3 AngularFactor() const;
  bool operator==(const RigidbodyConstraints&) const = default;

  void Fields(FieldVisitor& v) {
    v("freezePositionX", freezePositionX);
    v("freezePositionY", freezePositionY);
    v("freezePositionZ", freezePositionZ);
    v("freezeRotationX", freezeRotationX);
    v("freezeRotationY", freezeRotationY);
    v("freezeRotationZ", freezeRotationZ);
  }
};

struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Capsule and mesh axes.
enum class Axis { X, Y, Z };
std::span<const std::string_view> EnumNames(Axis);

}  // namespace engine
