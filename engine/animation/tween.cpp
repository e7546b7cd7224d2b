/*
 * Turns linear progress from 0 to 1 into eased progress, maps ease types to names and back, and
 * blends rotations. EaseValue settles both ends first, then picks a formula by type; the power and
 * bounce families share helpers that derive one variant from another by mirroring. Both name
 * lookups index one table by the enum's numeric value. Nothing here keeps state, so calls may come
 * in any order.
 */
#include "engine/animation/tween.h"

#include <array>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;
// InOutBack halves its curve, so it needs a larger factor, about 2.595, to still overshoot by
// about 0.1 as InBack does with kBack.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of equal curvature. Because n equals d * d, each reaches exactly 1 where it meets
// the next, so changing one constant opens a jump. For t = 0.5 the second arc gives 7.5625 *
// 0.04545^2 + 0.75, about 0.766.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float InPow(float t, int power) {
  float v = 1.0f;
  for (int i = 0; i < power; ++i) v *= t;
  return v;
}
float OutPow(float t, int power) {
  return 1.0f - InPow(1.0f - t, power);
}
// Both halves meet at 0.5. With power 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
float InOutPow(float t, int power) {
  if (t < 0.5f) return InPow(2.0f * t, power) * 0.5f;
  return 1.0f - InPow(2.0f - 2.0f * t, power) * 0.5f;
}

// Must stay in EaseType's order, since positions are cast to and from the enum.
constexpr std::array<std::string_view, kEaseTypeCount> kNames = {
    "Linear",    "InQuad",    "OutQuad",     "InOutQuad", "InCubic",   "OutCubic",   "InOutCubic",
    "InQuart",   "OutQuart",  "InOutQuart",  "InQuint",   "OutQuint",  "InOutQuint", "InSine",
    "OutSine",   "InOutSine", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",    "OutBack",     "InOutBack", "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce", "InOutBounce",
};

}  // namespace

float EaseValue(EaseType type, float t) {
  // Pins the ends exactly: InExpo's formula would give 2^-10 at 0, and InCirc's square root would
  // be NaN above 1.
  if (!(t > 0.0f)) return 0.0f;  // also NaN
  if (t >= 1.0f) return 1.0f;
  switch (type) {
    case EaseType::Linear:
      return t;
    case EaseType::InQuad:
      return InPow(t, 2);
    case EaseType::OutQuad:
      return OutPow(t, 2);
    case EaseType::InOutQuad:
      return InOutPow(t, 2);
    case EaseType::InCubic:
      return InPow(t, 3);
    case EaseType::OutCubic:
      return OutPow(t, 3);
    case EaseType::InOutCubic:
      return InOutPow(t, 3);
    case EaseType::InQuart:
      return InPow(t, 4);
    case EaseType::OutQuart:
      return OutPow(t, 4);
    case EaseType::InOutQuart:
      return InOutPow(t, 4);
    case EaseType::InQuint:
      return InPow(t, 5);
    case EaseType::OutQuint:
      return OutPow(t, 5);
    case EaseType::InOutQuint:
      return InOutPow(t, 5);
    case EaseType::InSine:
      return 1.0f - std::cos(t * kPi * 0.5f);
    case EaseType::OutSine:
      return std::sin(t * kPi * 0.5f);
    case EaseType::InOutSine:
      return -(std::cos(kPi * t) - 1.0f) * 0.5f;
    case EaseType::InExpo:
      return std::pow(2.0f, 10.0f * t - 10.0f);
    case EaseType::OutExpo:
      return 1.0f - std::pow(2.0f, -10.0f * t);
    case EaseType::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) * 0.5f
                      : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) * 0.5f;
    case EaseType::InCirc:
      return 1.0f - std::sqrt(1.0f - t * t);
    case EaseType::OutCirc:
      return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case EaseType::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) * 0.5f
                      : (std::sqrt(1.0f - (2.0f - 2.0f * t) * (2.0f - 2.0f * t)) + 1.0f) * 0.5f;
    case EaseType::InBack:
      return (kBack + 1.0f) * t * t * t - kBack * t * t;
    case EaseType::OutBack: {
      // u runs from -1 to 0, and the result passes 1 on the way: t = 0.5 gives about 1.088.
      const float u = t - 1.0f;
      return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
    }
    case EaseType::InOutBack: {
      if (t < 0.5f) {
        const float u = 2.0f * t;
        return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) * 0.5f;
      }
      const float u = 2.0f * t - 2.0f;
      return (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f) * 0.5f;
    }
    case EaseType::InElastic: {
      constexpr float c = 2.0f * kPi / 3.0f;
      return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * c);
    }
    case EaseType::OutElastic: {
      constexpr float c = 2.0f * kPi / 3.0f;
      return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c) + 1.0f;
    }
    case EaseType::InOutElastic: {
      // At t = 0.5 the sine is -1, so both branches meet at 0.5.
      constexpr float c = 2.0f * kPi / 4.5f;
      const float s = std::sin((20.0f * t - 11.125f) * c);
      return t < 0.5f ? -(std::pow(2.0f, 20.0f * t - 10.0f) * s) * 0.5f
                      : std::pow(2.0f, -20.0f * t + 10.0f) * s * 0.5f + 1.0f;
    }
    case EaseType::InBounce:
      return 1.0f - OutBounce(1.0f - t);
    case EaseType::OutBounce:
      return OutBounce(t);
    case EaseType::InOutBounce:
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f
                      : (1.0f + OutBounce(2.0f * t - 1.0f)) * 0.5f;
  }
  // Reached only by values outside the enumerators, which ease linearly.
  return t;
}

std::string_view EaseTypeName(EaseType type) {
  const auto index = static_cast<std::size_t>(type);
  // A negative value casts to a huge index and also falls back to "Linear".
  return index < kNames.size() ? kNames[index] : "Linear";
}

std::optional<EaseType> EaseTypeFromName(std::string_view name) {
  // Exact, case-sensitive match; unlike EaseTypeName, an unknown name yields no value instead of
  // Linear.
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<EaseType>(i);
  return std::nullopt;
}

glm::quat Interpolate(const glm::quat& a, const glm::quat& b, float t) {
  // slerp takes the shorter arc; normalizing removes rounding drift from unit length. t is not
  // clamped here.
  return glm::normalize(glm::slerp(a, b, t));
}

}  // namespace engine
