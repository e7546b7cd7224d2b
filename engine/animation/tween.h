#pragma once
// Easings and a small tween value helper.
//
// EaseValue(type, t) maps a progress t in [0, 1] (clamped) to an eased
// fraction. Every easing starts at exactly 0 and ends at exactly 1; Back,
// Elastic overshoot in between. Names for data files are the enumerator names
// ("Linear", "InQuad", "OutBounce", ...).
//
// Tween<T> moves a value from `from` to `to` over `duration` seconds with an
// easing; the owner advances it with its own (scaled or unscaled) frame time.
// T is float, a glm vector, or glm::quat (spherical interpolation).
#include <optional>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

enum class EaseType {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

inline constexpr int kEaseTypeCount = static_cast<int>(EaseType::InOutBounce) + 1;

float EaseValue(EaseType type, float t);
std::string_view EaseTypeName(EaseType type);
std::optional<EaseType> EaseTypeFromName(std::string_view name);

// Interpolation used by tweens and blends; t may leave [0, 1] (overshoot).
inline float Interpolate(float a, float b, float t) {
  return a + (b - a) * t;
}
inline glm::vec2 Interpolate(const glm::vec2& a, const glm::vec2& b, float t) {
  return a + (b - a) * t;
}
inline glm::vec3 Interpolate(const glm::vec3& a, const glm::vec3& b, float t) {
  return a + (b - a) * t;
}
inline glm::vec4 Interpolate(const glm::vec4& a, const glm::vec4& b, float t) {
  return a + (b - a) * t;
}
glm::quat Interpolate(const glm::quat& a, const glm::quat& b, float t);

template <class T>
class Tween {
 public:
  Tween() = default;
  Tween(T from, T to, float duration, EaseType ease = EaseType::Linear)
      : from_(from), to_(to), duration_(duration > 0.0f ? duration : 0.0f), ease_(ease) {}

  // Moves on by dt seconds (negative dt is ignored) and returns the value.
  T Advance(float dt) {
    if (dt > 0.0f) elapsed_ += dt;
    return Value();
  }
  T Value() const { return Interpolate(from_, to_, EaseValue(ease_, Progress())); }
  // Raw progress 0 .. 1; a zero duration is complete at once.
  float Progress() const {
    if (duration_ <= 0.0f) return 1.0f;
    const float p = elapsed_ / duration_;
    return p < 1.0f ? p : 1.0f;
  }
  bool Done() const { return Progress() >= 1.0f; }
  void Restart() { elapsed_ = 0.0f; }

  const T& From() const { return from_; }
  const T& To() const { return to_; }
  float Duration() const { return duration_; }
  float Elapsed() const { return elapsed_; }
  EaseType Ease() const { return ease_; }

 private:
  T from_{};
  T to_{};
  float duration_ = 0.0f;
  float elapsed_ = 0.0f;
  EaseType ease_ = EaseType::Linear;
};

}  // namespace engine
