#pragma once
// PunchAnimEventForwarder: receives the character animation clips' events on
// the animator's object and raises them as events, which the visual's
// CharacterRenderer listens to. The renderer adds it when it starts; a clip
// calls these methods by their exact names.
#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"

namespace game {

class PunchAnimEventForwarder : public engine::Component, public engine::AnimationEventReceiver {
 public:
  engine::EventWrapper<> onAnimationAttackPointReached;
  engine::EventWrapper<> onKickSlowMotionPointReached;
  engine::EventWrapper<> onKickSlowMotionEndPointReached;
  engine::EventWrapper<> onLeftFootstepParticleEffectPointReached;
  engine::EventWrapper<> onRightFootstepParticleEffectPointReached;

  // The punch's hit frame.
  void OnAnimationAttackPointReached() { onAnimationAttackPointReached.Invoke(); }
  // The kick's wind-up, where the slow motion begins.
  void OnKickSlowMotionPointReached() { onKickSlowMotionPointReached.Invoke(); }
  // The kick's impact, where the slow motion ends and the boss is launched.
  void OnKickSlowMotionEndPointReached() { onKickSlowMotionEndPointReached.Invoke(); }
  void OnLeftFootstepParticleEffectPointReached() {
    onLeftFootstepParticleEffectPointReached.Invoke();
  }
  void OnRightFootstepParticleEffectPointReached() {
    onRightFootstepParticleEffectPointReached.Invoke();
  }

  const engine::AnimationMethodTable& AnimationMethods() const override;
};

}  // namespace game
