#pragma once
// AnimationCurve: a keyframed float curve with tangents, evaluated at a time.
//
// Between two keys the curve is a cubic Hermite segment using the first key's
// outTangent and the second key's inTangent (slopes, value per second). A
// non-finite tangent makes the segment a step: it holds the first key's value
// until the next key. Before the first key and after the last the curve
// clamps, loops or ping-pongs as its wrap modes say. An empty curve is 0
// everywhere; a one-key curve is that key's value.
//
// Used by clips (one curve per animated axis), by tuning values shaped over
// time (a bounce), and by tweens with a custom shape. Not offered: weighted
// tangents, editing single keys in place (build a new curve).
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/fields.h"

namespace engine {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
  bool operator==(const Keyframe&) const = default;

  void Fields(FieldVisitor& v) {
    v("time", time, kRequired);
    v("value", value, kRequired);
    v("inTangent", inTangent);
    v("outTangent", outTangent);
  }
};

enum class CurveWrap { Clamp, Loop, PingPong };
std::span<const std::string_view> EnumNames(CurveWrap);

std::string_view CurveWrapName(CurveWrap wrap);
std::optional<CurveWrap> CurveWrapFromName(std::string_view name);

// How tangents that a data file leaves out are chosen.
enum class TangentMode {
  Auto,    // smooth through the neighbours; flat at the first and last key
  Linear,  // straight lines between keys
  Flat,    // zero slope at every key (eases in and out of each key)
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys are sorted by time (stable for equal times); non-finite times or
  // values are dropped.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  static AnimationCurve Constant(float startTime, float endTime, float value);
  static AnimationCurve Linear(float startTime, float startValue, float endTime, float endValue);
  static AnimationCurve EaseInOut(float startTime, float startValue, float endTime, float endValue);

  float Evaluate(float time) const;

  const std::vector<Keyframe>& Keys() const { return keys_; }
  bool Empty() const { return keys_.empty(); }
  float StartTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
  float EndTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  CurveWrap preWrap = CurveWrap::Clamp;
  CurveWrap postWrap = CurveWrap::Clamp;

  // Fills the tangents of the keys whose flag in `missing` is set (same size
  // as keys; keys sorted by time), as the mode says.
  static void FillTangents(std::vector<Keyframe>& keys, const std::vector<bool>& missing,
                           TangentMode mode);

  bool operator==(const AnimationCurve&) const = default;

  // As an authored field of a record (settings, tweens): {"keys": [{"time",
  // "value", "inTangent", "outTangent"}], "preWrap", "postWrap"}; tangents
  // left out are 0. The richer clip form is read by animation_json.h.
  void Fields(FieldVisitor& v);

 private:
  float WrapTime(float time) const;
  std::vector<Keyframe> keys_;
};

}  // namespace engine
