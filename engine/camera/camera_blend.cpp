/*
 * Mixes two camera poses by a weight, shapes that weight over a blend's progress, and picks the
 * authored blend for a pair of camera names. The director calls Find when the live camera changes,
 * and on later updates turns progress into a weight for MixCameraPose.
 */
#include "engine/camera/camera_blend.h"

#include <algorithm>
#include <array>

#include "engine/animation/tween.h"

namespace engine {

CameraPose MixCameraPose(const CameraPose& a, const CameraPose& b, float t) {
  // Returning the input itself makes a finished blend land on b exactly, with no rounding left
  // over.
  if (t <= 0.0f) return a;
  if (t >= 1.0f) return b;
  CameraPose out;
  out.position = Interpolate(a.position, b.position, t);
  out.rotation = Interpolate(a.rotation, b.rotation, t);
  out.fieldOfView = Interpolate(a.fieldOfView, b.fieldOfView, t);
  return out;
}

std::span<const std::string_view> EnumNames(CameraBlendStyle) {
  static constexpr std::array<std::string_view, 7> kNames = {
      "Cut", "Linear", "EaseInOut", "EaseIn", "EaseOut", "HardIn", "HardOut"};
  return kNames;
}

float CameraBlendDefinition::Weight(float progress) const {
  if (IsCut()) return 1.0f;
  const float t = std::clamp(progress, 0.0f, 1.0f);
  switch (style) {
    case CameraBlendStyle::Cut:
      return 1.0f;
    case CameraBlendStyle::Linear:
      return t;
    case CameraBlendStyle::EaseInOut:
      return EaseValue(EaseType::InOutSine, t);
    case CameraBlendStyle::EaseIn:
      return EaseValue(EaseType::InQuad, t);
    case CameraBlendStyle::EaseOut:
      return EaseValue(EaseType::OutQuad, t);
    case CameraBlendStyle::HardIn:
      return EaseValue(EaseType::InCubic, t);
    case CameraBlendStyle::HardOut:
      return EaseValue(EaseType::OutCubic, t);
  }
  return t;
}

CameraBlendDefinition CameraBlendSettings::Find(std::string_view from, std::string_view to) const {
  const CameraBlendRule* fromAny = nullptr;
  const CameraBlendRule* anyTo = nullptr;
  const CameraBlendRule* anyAny = nullptr;
  // Only an exact match may return at once; weaker matches are remembered, since an exact rule can
  // still follow. Within each kind the first rule listed wins. With "any to B" listed before "A to
  // B", a switch from A to B still takes the second.
  for (const CameraBlendRule& r : rules) {
    if (!r.from.empty() && !r.to.empty()) {
      if (r.from == from && r.to == to) return r.blend;
    } else if (!r.from.empty() && r.from == from) {
      if (!fromAny) fromAny = &r;
    } else if (!r.to.empty()) {
      if (r.to == to && !anyTo) anyTo = &r;
    } else if (r.from.empty() && !anyAny) {
      anyAny = &r;
    }
  }
  if (fromAny) return fromAny->blend;
  if (anyTo) return anyTo->blend;
  if (anyAny) return anyAny->blend;
  return defaultBlend;
}

}  // namespace engine
