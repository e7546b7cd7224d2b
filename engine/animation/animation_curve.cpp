/*
 * Builds keyframed curves and evaluates them. The constructor filters and sorts the keys, and the
 * factories go through it, so Evaluate can find a segment by binary search. Evaluate first folds
 * the time into the keyed range with WrapTime, then blends the two surrounding keys. FillTangents
 * works on a plain key list, so it can run before a curve is made from it.
 */
#include "engine/animation/animation_curve.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

std::string_view CurveWrapName(CurveWrap wrap) {
  switch (wrap) {
    case CurveWrap::Clamp:
      return "Clamp";
    case CurveWrap::Loop:
      return "Loop";
    case CurveWrap::PingPong:
      return "PingPong";
  }
  return "Clamp";
}

std::optional<CurveWrap> CurveWrapFromName(std::string_view name) {
  if (name == "Clamp") return CurveWrap::Clamp;
  if (name == "Loop") return CurveWrap::Loop;
  if (name == "PingPong") return CurveWrap::PingPong;
  return std::nullopt;
}

// The argument only selects the overload by its type. The array is static because the returned
// span doesn't own the names.
std::span<const std::string_view> EnumNames(CurveWrap) {
  static constexpr std::array<std::string_view, 3> kNames = {"Clamp", "Loop", "PingPong"};
  return kNames;
}

void AnimationCurve::Fields(FieldVisitor& v) {
  v("keys", keys_);
  v("preWrap", preWrap);
  v("postWrap", postWrap);
  // After reading: the same clean-up as the constructor (harmless after writing).
  keys_ = AnimationCurve(std::move(keys_)).keys_;
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  // Dropping NaN times before sorting matters: they would break the ordering that stable_sort
  // relies on.
  std::erase_if(
      keys, [](const Keyframe& k) { return !std::isfinite(k.time) || !std::isfinite(k.value); });
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  keys_ = std::move(keys);
}

AnimationCurve AnimationCurve::Constant(float startTime, float endTime, float value) {
  return AnimationCurve({{startTime, value, 0.0f, 0.0f}, {endTime, value, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Linear(float startTime, float startValue, float endTime,
                                      float endValue) {
  const float span = endTime - startTime;
  // Equal times get slope 0 rather than a division by zero.
  const float slope = span != 0.0f ? (endValue - startValue) / span : 0.0f;
  return AnimationCurve({{startTime, startValue, slope, slope}, {endTime, endValue, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float startTime, float startValue, float endTime,
                                         float endValue) {
  return AnimationCurve({{startTime, startValue, 0.0f, 0.0f}, {endTime, endValue, 0.0f, 0.0f}});
}

void AnimationCurve::FillTangents(std::vector<Keyframe>& keys, const std::vector<bool>& missing,
                                  TangentMode mode) {
  const std::size_t n = keys.size();
  auto slope = [&](std::size_t a, std::size_t b) {
    const float span = keys[b].time - keys[a].time;
    return span > 0.0f ? (keys[b].value - keys[a].value) / span : 0.0f;
  };
  for (std::size_t i = 0; i < n && i < missing.size(); ++i) {
    if (!missing[i]) continue;
    float in = 0.0f, out = 0.0f;
    switch (mode) {
      case TangentMode::Flat:
        break;
      case TangentMode::Linear:
        in = i > 0 ? slope(i - 1, i) : (n > 1 ? slope(0, 1) : 0.0f);
        // The end keys have one neighbour, so both their sides take that segment's slope; a lone
        // key gets 0.
        out = i + 1 < n ? slope(i, i + 1) : in;
        if (i == 0) in = out;
        break;
      case TangentMode::Auto:
        // The slope between the neighbours: keys (0, 0), (1, 4), (2, 2) give the middle key (2 -
        // 0) / (2 - 0) = 1. The first and last key keep 0.
        if (i > 0 && i + 1 < n) in = out = slope(i - 1, i + 1);
        break;
    }
    keys[i].inTangent = in;
    keys[i].outTangent = out;
  }
}

// Needs at least one key; Evaluate returns earlier for an empty curve.
float AnimationCurve::WrapTime(float time) const {
  const float start = keys_.front().time;
  const float end = keys_.back().time;
  const float length = end - start;
  if (length <= 0.0f) return start;
  const bool before = time < start;
  if (!before && time <= end) return time;
  const CurveWrap wrap = before ? preWrap : postWrap;
  switch (wrap) {
    case CurveWrap::Clamp:
      return before ? start : end;
    case CurveWrap::Loop: {
      float offset = std::fmod(time - start, length);
      if (offset < 0.0f) offset += length;
      return start + offset;
    }
    case CurveWrap::PingPong: {
      float offset = std::fmod(time - start, 2.0f * length);
      if (offset < 0.0f) offset += 2.0f * length;
      // Keys from 0 to 2 and time 3: the offset is 3 in a period of 4, past the end by 1, so the
      // result is 2 - 1 = 1.
      return offset <= length ? start + offset : end - (offset - length);
    }
  }
  return time;
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (keys_.size() == 1 || std::isnan(time)) return keys_.front().value;
  const float t = WrapTime(time);
  // First key strictly after t; the segment is [it - 1, it].
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                             [](float value, const Keyframe& k) { return value < k.time; });
  if (it == keys_.begin()) return keys_.front().value;
  // Reached when t is the last key's time, since no key lies strictly after it.
  if (it == keys_.end()) return keys_.back().value;
  const Keyframe& k0 = *(it - 1);
  const Keyframe& k1 = *it;
  const float span = k1.time - k0.time;
  if (span <= 0.0f) return k1.value;
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
  const float s = (t - k0.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Hermite weights: halfway, at s = 0.5, they are 0.5, 0.125, 0.5 and -0.125. The tangents are
  // also multiplied by span, because they are slopes per second while s runs from 0 to 1.
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}

}  // namespace engine
