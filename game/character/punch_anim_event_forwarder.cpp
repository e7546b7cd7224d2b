/*
 * Gives the animation system a table from event names to the forwarder's methods, each of which
 * raises its matching event.
 */
#include "game/character/punch_anim_event_forwarder.h"

namespace game {

const engine::AnimationMethodTable& PunchAnimEventForwarder::AnimationMethods() const {
  using F = PunchAnimEventForwarder;
  // Built on the first call and shared by all instances. The strings must match the clips' event
  // names, so renaming a method does not change them.
  static const engine::AnimationMethodTable table =
      engine::AnimationMethodTable()
          .Add("OnAnimationAttackPointReached", &F::OnAnimationAttackPointReached)
          .Add("OnKickSlowMotionPointReached", &F::OnKickSlowMotionPointReached)
          .Add("OnKickSlowMotionEndPointReached", &F::OnKickSlowMotionEndPointReached)
          .Add("OnLeftFootstepParticleEffectPointReached",
               &F::OnLeftFootstepParticleEffectPointReached)
          .Add("OnRightFootstepParticleEffectPointReached",
               &F::OnRightFootstepParticleEffectPointReached);
  return table;
}

}  // namespace game
