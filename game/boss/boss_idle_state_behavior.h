#pragma once
// BossIdleStateBehavior: the state handler on the boss animator's idle state.
// Entering it raises onBossIdleAnimEntered, on which the boss schedules its
// next punch while the fight lasts. Registered with the animation system as
// "BossIdleStateBehavior" (InstallBossHooks).
#include "engine/animation/animator.h"

namespace game {

class BossIdleStateBehavior : public engine::AnimatorStateHandler {
 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                    int layer) override;
};

}  // namespace game
