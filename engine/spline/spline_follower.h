#pragma once
// SplineFollower: moves its object along a SplineComponent each frame.
//
// Uniform mode moves `followSpeed` world units per second of scaled time;
// Time mode covers the whole path in `followDuration` seconds. At an end the
// wrap mode clamps (and stops there), loops to the other end, or turns back.
// The object is placed on the path plus `motionOffset` (x along the path's
// right, y along its up) and, with `applyRotation`, faces the way it moves.
// Reaching the end going forward raises onEndReached, reaching the start
// going backward onBeginningReached, once per arrival. Without an authored
// `spline` the follower uses the first SplineComponent on its own object or
// above it.
#include <span>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/spline/spline_component.h"

namespace engine {

enum class FollowMode { Uniform, Time };
enum class SplineWrapMode { Clamp, Loop, PingPong };
std::span<const std::string_view> EnumNames(FollowMode);
std::span<const std::string_view> EnumNames(SplineWrapMode);

class SplineFollower : public Component {
 public:
  void Fields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

  SplineComponent* Spline() const { return spline_.Get(); }
  void SetSpline(SplineComponent* spline) { spline_.Reset(spline); }

  FollowMode Mode() const { return followMode_; }
  void SetMode(FollowMode mode) { followMode_ = mode; }
  float FollowSpeed() const { return followSpeed_; }
  void SetFollowSpeed(float unitsPerSecond) { followSpeed_ = unitsPerSecond; }
  float FollowDuration() const { return followDuration_; }
  void SetFollowDuration(float seconds) { followDuration_ = seconds; }
  bool Following() const { return follow_; }
  void SetFollowing(bool follow) { follow_ = follow; }
  SplineDirection Direction() const { return direction_; }
  void SetDirection(SplineDirection direction) { direction_ = direction; }
  SplineWrapMode WrapMode() const { return wrapMode_; }
  void SetWrapMode(SplineWrapMode mode) { wrapMode_ = mode; }

  double Percent() const { return percent_; }
  // Jumps to a percent and places the object there at once.
  void SetPercent(double percent);

  EventWrapper<> onEndReached;
  EventWrapper<> onBeginningReached;

 private:
  SplineComponent* ResolveSpline();
  void Advance(double distance);
  void Place();

  Ref<SplineComponent> spline_;
  FollowMode followMode_ = FollowMode::Uniform;
  float followSpeed_ = 1.0f;
  float followDuration_ = 10.0f;
  bool follow_ = true;
  SplineDirection direction_ = SplineDirection::Forward;
  SplineWrapMode wrapMode_ = SplineWrapMode::Clamp;
  double startPercent_ = 0.0;
  glm::vec2 motionOffset_{0.0f};
  bool applyRotation_ = true;

  double percent_ = 0.0;
  bool warned_ = false;
};

}  // namespace engine
