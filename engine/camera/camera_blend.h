#pragma once
// Camera poses and the authored blends between virtual cameras.
//
// A blend has a style (the shape of its weight over time) and a time in
// seconds; a time of 0 or the Cut style switches at once. Blend rules pick a
// blend per pair of camera names: an exact "from" -> "to" rule wins, then a
// rule from that camera to any camera (empty "to"), then from any camera to
// that one (empty "from"), then a rule with both empty, then the default.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/fields.h"

namespace engine {

struct CameraPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float fieldOfView = 50.0f;  // vertical, degrees
};

// Position and field of view linear, rotation spherical.
CameraPose MixCameraPose(const CameraPose& a, const CameraPose& b, float t);

enum class CameraBlendStyle { Cut, Linear, EaseInOut, EaseIn, EaseOut, HardIn, HardOut };
std::span<const std::string_view> EnumNames(CameraBlendStyle);

struct CameraBlendDefinition {
  CameraBlendStyle style = CameraBlendStyle::EaseInOut;
  float time = 2.0f;  // seconds

  bool IsCut() const { return style == CameraBlendStyle::Cut || !(time > 0.0f); }
  // The weight of the incoming camera at `progress` (0 .. 1, clamped).
  float Weight(float progress) const;

  void Fields(FieldVisitor& v) {
    v("style", style);
    v("time", time);
  }
};

struct CameraBlendRule {
  std::string from;  // camera name; empty: any camera
  std::string to;    // camera name; empty: any camera
  CameraBlendDefinition blend;

  void Fields(FieldVisitor& v) {
    v("from", from);
    v("to", to);
    v("blend", blend);
  }
};

struct CameraBlendSettings {
  CameraBlendDefinition defaultBlend;
  std::vector<CameraBlendRule> rules;

  CameraBlendDefinition Find(std::string_view from, std::string_view to) const;

  void Fields(FieldVisitor& v) {
    v("defaultBlend", defaultBlend);
    v("rules", rules);
  }
};

}  // namespace engine
