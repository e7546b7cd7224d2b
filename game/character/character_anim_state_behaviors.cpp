/*
 * Turns the end of an animator state into a game event: each OnStateExit invokes its own event on
 * the scene's GameEvents hub, and without a hub the exit goes unreported. The names passed to
 * RegisterStateHandler must match the "handlers" entries in the controllers.
 */
#include "game/character/character_anim_state_behaviors.h"

#include "engine/animation/animation_system.h"
#include "game/core/game_events.h"

namespace game {

void AttackAnimStateBehavior::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&,
                                          int) {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onPlayerCharacterAnimPunchStateExited.Invoke();
}

void KnockedDownStateBehavior::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&,
                                           int) {
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onKnockedDownAnimStateExited.Invoke();
}

void RegisterCharacterAnimStateBehaviors(engine::AnimationSystem& animation) {
  animation.RegisterStateHandler<AttackAnimStateBehavior>("AttackAnimStateBehavior");
  animation.RegisterStateHandler<KnockedDownStateBehavior>("KnockedDownStateBehavior");
}

}  // namespace game
