/*
 * Checks easings, tweens and keyed curves with small inputs whose results can be worked out by
 * hand. An easing maps progress in [0, 1] to a blend factor; a tween adds up elapsed time, turns
 * it into progress and blends its start and end by that factor. A curve keeps no running time: it
 * finds a value from its sorted keys, their tangents and the wrap modes.
 */
#include "engine/animation/tween.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/animation/animation_curve.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

// Lists the easings that may leave [0, 1] between their ends. The rest fall to the default, so a
// newly added easing is held to the range check until it is listed here.
bool Overshoots(EaseType type) {
  switch (type) {
    case EaseType::InBack:
    case EaseType::OutBack:
    case EaseType::InOutBack:
    case EaseType::InElastic:
    case EaseType::OutElastic:
    case EaseType::InOutElastic:
      return true;
    default:
      return false;
  }
}

TEST(EaseTest, EveryEasingStartsAtZeroEndsAtOneAndIsNamed) {
  for (int i = 0; i < kEaseTypeCount; ++i) {
    // The cast needs the enumerators to run from 0 to kEaseTypeCount - 1 without gaps.
    const auto type = static_cast<EaseType>(i);
    SCOPED_TRACE(EaseTypeName(type));
    EXPECT_EQ(EaseValue(type, 0.0f), 0.0f);
    EXPECT_EQ(EaseValue(type, 1.0f), 1.0f);
    // Outside [0, 1] (and NaN) the progress is clamped.
    EXPECT_EQ(EaseValue(type, -3.0f), 0.0f);
    EXPECT_EQ(EaseValue(type, 7.0f), 1.0f);
    EXPECT_EQ(EaseValue(type, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(EaseTypeFromName(EaseTypeName(type)), type);
    // Continuous at the ends, and inside [0, 1] unless the easing overshoots.
    EXPECT_NEAR(EaseValue(type, 1e-6f), 0.0f, 0.01f);
    // A step of 1e-6 may move the value by up to 0.01, so a steep finish passes but a jump does
    // not.
    EXPECT_NEAR(EaseValue(type, 1.0f - 1e-6f), 1.0f, 0.01f);
    for (int s = 1; s < 100; ++s) {
      const float v = EaseValue(type, s / 100.0f);
      EXPECT_TRUE(std::isfinite(v));
      if (!Overshoots(type)) {
        EXPECT_GE(v, -1e-6f);
        EXPECT_LE(v, 1.0f + 1e-6f);
      }
    }
  }
  EXPECT_FALSE(EaseTypeFromName("inquad").has_value());
}

TEST(EaseTest, KnownValues) {
  struct Case {
    EaseType type;
    float t, expected;
  };
  // InOutCubic at 0.25 is 4 * 0.25^3 = 0.0625, OutSine at 1/3 is sin(30 degrees) = 0.5, and
  // OutBounce first touches the end at 1/2.75.
  const Case cases[] = {
      {EaseType::Linear, 0.3f, 0.3f},
      {EaseType::InQuad, 0.5f, 0.25f},
      {EaseType::OutQuad, 0.5f, 0.75f},
      {EaseType::InOutQuad, 0.5f, 0.5f},
      {EaseType::InOutCubic, 0.25f, 0.0625f},
      {EaseType::InCubic, 0.5f, 0.125f},
      {EaseType::OutSine, 1.0f / 3.0f, 0.5f},
      {EaseType::InOutSine, 0.5f, 0.5f},
      {EaseType::OutBounce, 1.0f / 2.75f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EaseTypeName(c.type));
    EXPECT_NEAR(EaseValue(c.type, c.t), c.expected, 1e-5f);
  }
  EXPECT_LT(EaseValue(EaseType::InBack, 0.3f), 0.0f);   // pulls back first
  EXPECT_GT(EaseValue(EaseType::OutBack, 0.7f), 1.0f);  // overshoots the end
}

TEST(TweenTest, MovesFromStartToEndOverItsDuration) {
  Tween<float> tween(2.0f, 6.0f, 0.5f, EaseType::InQuad);
  EXPECT_EQ(tween.Value(), 2.0f);
  // Progress 0.5 eases to 0.25, and 2 + 4 * 0.25 = 3.
  EXPECT_NEAR(tween.Advance(0.25f), 3.0f, 1e-6f);  // a quarter of the way at half the time
  EXPECT_FALSE(tween.Done());
  EXPECT_EQ(tween.Advance(-1.0f), tween.Value());  // negative time is ignored
  // 0.25 + 0.3 passes the 0.5 duration, so the value stops at the end. Had the negative step
  // rewound the tween, this one would fall short.
  EXPECT_EQ(tween.Advance(0.3f), 6.0f);
  EXPECT_TRUE(tween.Done());
  tween.Restart();
  EXPECT_EQ(tween.Value(), 2.0f);

  // A zero duration counts as finished before any Advance and gives the end value.
  Tween<glm::vec3> instant({0, 0, 0}, {1, 2, 3}, 0.0f);
  EXPECT_TRUE(instant.Done());
  EXPECT_EQ(instant.Value(), glm::vec3(1, 2, 3));

  // glm takes w first, so the start is the identity. Half of a 90 degree turn about Y takes +Z to
  // (sin 45, 0, cos 45).
  Tween<glm::quat> turn(glm::quat(1, 0, 0, 0), EulerDegrees({0, 90, 0}), 1.0f);
  const glm::vec3 halfway = turn.Advance(0.5f) * glm::vec3(0, 0, 1);
  EXPECT_NEAR(halfway.x, std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(halfway.z, std::sqrt(0.5f), 1e-5f);
}

TEST(AnimationCurveTest, EvaluatesHermiteSegmentsWithTangents) {
  const AnimationCurve linear = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
  EXPECT_NEAR(linear.Evaluate(0.5f), 1.0f, 1e-6f);
  EXPECT_NEAR(linear.Evaluate(1.5f), 3.0f, 1e-6f);

  // Flat tangents at both ends reduce the segment to 3t^2 - 2t^3, so 0.25 gives 0.1875 - 0.03125.
  const AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6f);
  EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6f);  // smoothstep

  // An overshooting bounce: up past the target and back.
  const AnimationCurve bounce(
      {{0.0f, 0.0f, 0.0f, 4.0f}, {0.6f, 1.2f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
  EXPECT_NEAR(bounce.Evaluate(0.6f), 1.2f, 1e-6f);
  // A quarter into the last segment: 1.2 - 0.2 * 0.15625 = 1.16875.
  EXPECT_GT(bounce.Evaluate(0.7f), 1.0f);
  EXPECT_EQ(bounce.Evaluate(1.0f), 1.0f);

  // A non-finite tangent holds the value until the next key.
  const float inf = std::numeric_limits<float>::infinity();
  const AnimationCurve step({{0.0f, 1.0f, 0.0f, inf}, {1.0f, 5.0f, inf, 0.0f}});
  EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
  EXPECT_EQ(step.Evaluate(1.0f), 5.0f);

  // Keys arrive sorted; empty and single-key curves are constant.
  const AnimationCurve unsorted({{1.0f, 10.0f}, {0.0f, 0.0f}});
  EXPECT_EQ(unsorted.Keys().front().time, 0.0f);
  EXPECT_EQ(AnimationCurve().Evaluate(3.0f), 0.0f);
  EXPECT_EQ(AnimationCurve({{2.0f, 7.0f}}).Evaluate(-1.0f), 7.0f);
}

TEST(AnimationCurveTest, WrapsBeforeAndAfterItsKeys) {
  AnimationCurve curve = AnimationCurve::Linear(1.0f, 0.0f, 3.0f, 2.0f);
  struct Case {
    CurveWrap wrap;
    float time, expected;
  };
  // Between its keys the curve gives time - 1, over a length of 2. Loop moves 0.5 forward to 2.5,
  // giving 1.5. PingPong mirrors 3.5 back to 2.5, giving 1.5, while 5.5 falls on the third pass,
  // which runs forward again.
  const Case cases[] = {
      {CurveWrap::Clamp, 0.0f, 0.0f},    {CurveWrap::Clamp, 5.0f, 2.0f},
      {CurveWrap::Loop, 3.5f, 0.5f},     {CurveWrap::Loop, 0.5f, 1.5f},
      {CurveWrap::PingPong, 3.5f, 1.5f}, {CurveWrap::PingPong, 5.5f, 0.5f},
      {CurveWrap::PingPong, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CurveWrapName(c.wrap) << " at " << c.time);
    curve.preWrap = curve.postWrap = c.wrap;
    EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f);
  }
}

TEST(AnimationCurveTest, FilledTangentsFollowTheirMode) {
  const std::vector<Keyframe> keys = {{0, 0}, {1, 2}, {3, 2}};
  const std::vector<bool> all(3, true);
  struct Case {
    TangentMode mode;
    float in0, out0, in1, out1, in2;
  };
  // Auto gives the middle key the slope between its neighbours, (2 - 0) / (3 - 0), and keeps the
  // ends flat. Linear uses the slope of the adjoining segment, 2 and then 0; the first key uses
  // its only segment for both sides.
  const Case cases[] = {
      {TangentMode::Auto, 0, 0, 2.0f / 3.0f, 2.0f / 3.0f, 0},
      {TangentMode::Linear, 2, 2, 2, 0, 0},
      {TangentMode::Flat, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<Keyframe> k = keys;
    AnimationCurve::FillTangents(k, all, c.mode);
    EXPECT_FLOAT_EQ(k[0].inTangent, c.in0);
    EXPECT_FLOAT_EQ(k[0].outTangent, c.out0);
    EXPECT_FLOAT_EQ(k[1].inTangent, c.in1);
    EXPECT_FLOAT_EQ(k[1].outTangent, c.out1);
    EXPECT_FLOAT_EQ(k[2].inTangent, c.in2);
  }
  // Only the keys marked missing change.
  std::vector<Keyframe> k = {{0, 0, 5, 5}, {1, 1}};
  // The segment's slope is 1, yet the unmarked first key keeps its 5.
  AnimationCurve::FillTangents(k, {false, true}, TangentMode::Linear);
  EXPECT_EQ(k[0].outTangent, 5.0f);
  EXPECT_EQ(k[1].inTangent, 1.0f);
}

}  // namespace
}  // namespace engine
