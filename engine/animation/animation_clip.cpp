/*
 * LocalTime maps a running time into the clip, Sample evaluates one part's curves at that time on
 * top of a base pose, and MixPose blends two poses. All of them only read their inputs and keep
 * nothing between calls, so parts can be sampled in whatever order suits the caller.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/tween.h"
#include "engine/core/transform.h"

namespace engine {

namespace {
bool AnyKeyed(const std::array<AnimationCurve, 3>& curves) {
  return !curves[0].Empty() || !curves[1].Empty() || !curves[2].Empty();
}
}  // namespace

PartPose MixPose(const PartPose& a, const PartPose& b, float t) {
  if (t <= 0.0f) return a;
  if (t >= 1.0f) return b;
  PartPose out;
  out.position = Interpolate(a.position, b.position, t);
  out.scale = Interpolate(a.scale, b.scale, t);
  out.rotation = Interpolate(a.rotation, b.rotation, t);
  return out;
}

bool PartCurves::KeysPosition() const {
  return AnyKeyed(position);
}
bool PartCurves::KeysRotation() const {
  return AnyKeyed(rotation);
}
bool PartCurves::KeysScale() const {
  return AnyKeyed(scale);
}

float AnimationClip::LocalTime(double time) const {
  // Written as a negated test so that a NaN length also gives 0; a zero length would make fmod
  // return NaN.
  if (!(length > 0.0f) || !std::isfinite(time)) return 0.0f;
  if (loop) {
    double t = std::fmod(time, static_cast<double>(length));
    // fmod keeps the sign of time: with length 2, a time of -0.5 gives -0.5 and is moved to 1.5.
    if (t < 0.0) t += length;
    return static_cast<float>(t);
  }
  return static_cast<float>(std::clamp(time, 0.0, static_cast<double>(length)));
}

PartPose AnimationClip::Sample(const PartCurves& part, float localTime,
                               const PartPose& base) const {
  PartPose out = base;
  for (int axis = 0; axis < 3; ++axis) {
    if (!part.position[axis].Empty()) out.position[axis] = part.position[axis].Evaluate(localTime);
    if (!part.scale[axis].Empty()) out.scale[axis] = part.scale[axis].Evaluate(localTime);
  }
  if (part.KeysRotation()) {
    // Axes the clip leaves alone come from the base rotation.
    const bool all =
        !part.rotation[0].Empty() && !part.rotation[1].Empty() && !part.rotation[2].Empty();
    // With all three axes keyed, each angle is overwritten below, so the base rotation needs no
    // conversion.
    glm::vec3 euler = all ? glm::vec3(0.0f) : ToEulerDegrees(base.rotation);
    for (int axis = 0; axis < 3; ++axis)
      if (!part.rotation[axis].Empty()) euler[axis] = part.rotation[axis].Evaluate(localTime);
    out.rotation = EulerDegrees(euler);
  }
  return out;
}

}  // namespace engine
