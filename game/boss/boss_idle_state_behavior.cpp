/*
 * Turns an animator state's entry into the onBossIdleAnimEntered event; with no GameEvents it does
 * nothing.
 */
#include "game/boss/boss_idle_state_behavior.h"

#include "game/core/game_events.h"

namespace game {

void BossIdleStateBehavior::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onBossIdleAnimEntered.Invoke();
}

}  // namespace game
