/*
 * Puts the ball and its spawner into the component registry, so that templates can create them by
 * name.
 */
#include "game/boss/boss_ball_components.h"

#include "game/boss/boss_ball.h"
#include "game/boss/boss_ball_spawner.h"

namespace game {

void RegisterBossBallComponents(engine::ComponentRegistry& registry) {
  registry.Register<BossBall>("BossBall");
  registry.Register<BossBallSpawner>("BossBallSpawner");
}

}  // namespace game
