#pragma once
// The character animator's state callbacks, attached to states by name in
// the controller ("handlers": ["AttackAnimStateBehavior"]) and registered with
// the animation system by RegisterCharacterAnimStateBehaviors. Leaving a
// punch or the knocked-down state tells the hub, and the steering lets the
// player move again.
#include "engine/animation/animator.h"

namespace engine {
class AnimationSystem;
}

namespace game {

// On an attack state: leaving it invokes onPlayerCharacterAnimPunchStateExited.
class AttackAnimStateBehavior : public engine::AnimatorStateHandler {
 public:
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                   int layer) override;
};

// On the knocked-down state: leaving it invokes onKnockedDownAnimStateExited.
class KnockedDownStateBehavior : public engine::AnimatorStateHandler {
 public:
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                   int layer) override;
};

// Both, by the names the controllers use.
void RegisterCharacterAnimStateBehaviors(engine::AnimationSystem& animation);

}  // namespace game
