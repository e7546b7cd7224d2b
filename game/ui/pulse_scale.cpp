/*
 * Swings the widget's scale along a sine wave, and puts the authored scale back when disabled.
 */
#include "game/ui/pulse_scale.h"

#include <cmath>

#include "engine/core/engine.h"

namespace game {

void PulseScale::Fields(engine::FieldVisitor& v) {
  v("amplitude", amplitude);
  v("period", period);
}

void PulseScale::OnCreate() {
  baseScale_ = GetTransform().LocalScale();
}

void PulseScale::OnEnable() {
  phase_ = 0.0f;
}

void PulseScale::OnDisable() {
  GetTransform().SetLocalScale(baseScale_);
}

void PulseScale::OnUpdate() {
  if (!(period > 0.0f)) return;
  constexpr float kTwoPi = 6.28318530718f;
  phase_ = std::fmod(phase_ + GetEngine().GetTime().unscaledDeltaTime / period, 1.0f);
  // With the defaults, 0.3 seconds into a breath the phase is 0.25 and the scale peaks at 1.06
  // times.
  GetTransform().SetLocalScale(baseScale_ * (1.0f + amplitude * std::sin(phase_ * kTwoPi)));
}

}  // namespace game
