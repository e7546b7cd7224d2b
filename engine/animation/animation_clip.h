#pragma once
// AnimationClip: keyed local transforms of named parts of a model, plus
// events that call a method by name at a time in the clip.
//
// A part is addressed by its path below the animated object ("Body/Head";
// "" is the animated object itself). Each part may key its local position,
// local rotation (Euler degrees, as engine/core/transform.h reads them) and local scale, one
// curve per axis; an axis left unkeyed keeps the value the part would have
// without this clip. Clips are plain data, shared by every animator that
// plays them.
#include <array>
#include <span>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/animation/animation_curve.h"

namespace engine {

// A local transform of one part.
struct PartPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

// Blend of two poses: position and scale linear, rotation spherical.
PartPose MixPose(const PartPose& a, const PartPose& b, float t);

struct PartCurves {
  std::string path;
  std::array<AnimationCurve, 3> position;  // x, y, z; an empty curve is unkeyed
  std::array<AnimationCurve, 3> rotation;  // Euler degrees about x, y, z
  std::array<AnimationCurve, 3> scale;

  bool KeysPosition() const;
  bool KeysRotation() const;
  bool KeysScale() const;
};

struct AnimationEvent {
  float time = 0.0f;  // seconds from the clip's start
  std::string method;
  // Optional arguments for the called method; which one it reads is its own.
  float floatParameter = 0.0f;
  int intParameter = 0;
  std::string stringParameter;
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;  // seconds; a clip of length 0 is a single pose
  bool loop = false;
  std::vector<PartCurves> parts;
  std::vector<AnimationEvent> events;  // sorted by time

  // Local clip time for an unwrapped time: wrapped for looping clips,
  // clamped to [0, length] otherwise.
  float LocalTime(double time) const;

  // The part's pose at `localTime`, starting from `base` (the pose without
  // this clip) for unkeyed axes.
  PartPose Sample(const PartCurves& part, float localTime, const PartPose& base) const;
};

}  // namespace engine
