/*
 * Keeps a position as a fraction of the path's length and turns it into an object transform. Each
 * update converts speed and frame time into a distance, lets Advance apply the wrap mode to it,
 * and then calls Place to write the transform. Advance and Place use the spline without checking
 * it, so ResolveSpline must have succeeded first.
 */
#include "engine/spline/spline_follower.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {

std::span<const std::string_view> EnumNames(FollowMode) {
  // The order follows the enumerators of FollowMode, and the two must change together.
  static constexpr std::array<std::string_view, 2> kNames = {"Uniform", "Time"};
  return kNames;
}

std::span<const std::string_view> EnumNames(SplineWrapMode) {
  static constexpr std::array<std::string_view, 3> kNames = {"Clamp", "Loop", "PingPong"};
  return kNames;
}

void SplineFollower::Fields(FieldVisitor& v) {
  v("spline", spline_);
  v("followMode", followMode_);
  v("followSpeed", followSpeed_);
  v("followDuration", followDuration_);
  v("follow", follow_);
  v("direction", direction_);
  v("wrapMode", wrapMode_);
  v("startPercent", startPercent_);
  v("motionOffset", motionOffset_);
  v("applyRotation", applyRotation_);
}

SplineComponent* SplineFollower::ResolveSpline() {
  // The parent search is repeated while no spline is known, so one that appears later is still
  // picked up.
  if (!spline_) spline_.Reset(Owner().GetComponentInParent<SplineComponent>());
  if (!spline_ && !warned_) {
    // Without this flag a follower with no spline would log on every frame.
    warned_ = true;
    GetEngine().GetLog().Warning("spline: follower " + Owner().Name() + " has no spline to follow");
  }
  return spline_.Get();
}

void SplineFollower::OnStart() {
  // Clamping alone would let NaN through, so a non-finite start falls back to 0.
  percent_ = std::isfinite(startPercent_) ? std::clamp(startPercent_, 0.0, 1.0) : 0.0;
  if (ResolveSpline()) Place();
}

void SplineFollower::SetPercent(double percent) {
  percent_ = std::isfinite(percent) ? std::clamp(percent, 0.0, 1.0) : 0.0;
  if (ResolveSpline()) Place();
}

void SplineFollower::OnUpdate() {
  if (!follow_ || !ResolveSpline()) return;
  const float dt = GetEngine().GetTime().deltaTime;
  const double length = spline_->Length();
  double speed = followSpeed_;
  // The speed is recomputed from the current length, so a path that grows from 10 to 20 units over
  // a 5-second duration goes from 2 to 4 units per second.
  if (followMode_ == FollowMode::Time)
    speed = followDuration_ > 0.0f ? length / followDuration_ : 0.0;
  // The negated tests also stop on NaN. Place still runs, so a paused or zero-speed follower stays
  // attached to a spline that moves.
  if (!(speed > 0.0) || !(dt > 0.0f) || !(length > 0.0)) {
    Place();
    return;
  }
  Advance(speed * dt);
  Place();
}

void SplineFollower::Advance(double distance) {
  const SplinePath& path = spline_->Path();
  const double length = path.Length();
  const bool forward = direction_ == SplineDirection::Forward;
  const double before = percent_;
  // Stepping in distance rather than percent keeps the speed even. The result may lie outside [0,
  // length], and each wrap mode below brings it back.
  double d = path.DistanceAt(percent_) + (forward ? distance : -distance);

  switch (wrapMode_) {
    case SplineWrapMode::Clamp:
      percent_ = path.PercentAtDistance(d);
      // The exact comparison works because PercentAtDistance returns exactly 1.0 at or past the
      // end. The test on before keeps a follower resting at the end from raising the event each
      // frame.
      if (forward && percent_ == 1.0 && before < 1.0) onEndReached.Invoke();
      if (!forward && percent_ == 0.0 && before > 0.0) onBeginningReached.Invoke();
      return;
    case SplineWrapMode::Loop: {
      const bool passed = forward ? d >= length : d <= 0.0;
      // On a path of length 10, a step from 9 to 12 lands at 2. fmod keeps the sign, so -1 stays
      // -1 and needs the line below to become 9.
      d = std::fmod(d, length);
      if (d < 0.0) d += length;
      percent_ = path.PercentAtDistance(d);
      if (passed) (forward ? onEndReached : onBeginningReached).Invoke();
      return;
    }
    case SplineWrapMode::PingPong: {
      // Bounce off the ends as often as the step needs (a long step on a
      // short path may bounce more than once).
      for (int bounces = 0; bounces < 8 && (d > length || d < 0.0); ++bounces) {
        // On a path of length 10, 23 reflects to -3 and turns backward, then -3 reflects to 3 and
        // turns forward again, raising one event at each end.
        if (d > length) {
          d = 2.0 * length - d;
          direction_ = SplineDirection::Backward;
          onEndReached.Invoke();
        } else {
          d = -d;
          direction_ = SplineDirection::Forward;
          onBeginningReached.Invoke();
        }
      }
      // The clamp covers a step so long that eight bounces did not bring it inside.
      percent_ = path.PercentAtDistance(std::clamp(d, 0.0, length));
      return;
    }
  }
}

void SplineFollower::Place() {
  const SplineSample s = spline_->Evaluate(percent_);
  Transform& t = GetTransform();
  // The offset follows the path's own right and up, so it turns with the curve.
  t.SetPosition(s.position + s.right * motionOffset_.x + s.up * motionOffset_.y);
  if (!applyRotation_) return;
  const bool forward = direction_ == SplineDirection::Forward;
  // The sample faces toward the end of the path, so backward travel adds a half turn about its up
  // axis.
  t.SetRotation(forward ? s.rotation : glm::angleAxis(glm::pi<float>(), s.up) * s.rotation);
}

}  // namespace engine
