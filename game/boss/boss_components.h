#pragma once
// The boss fight's components by the names templates and scenes use, and the
// hooks that connect the boss to the modules below it.
#include "engine/core/engine.h"

namespace game {

// Boss, BossFightState, BossWaterFloating and WaterCollider.
void RegisterBossComponents(engine::ComponentRegistry& registry);

// Fills in what the modules below ask of the boss, keeping their other hooks:
// - CharacterHooks::damageBoss: the scene's boss loses the damage;
// - FlowHooks::bossLandingPosition: the boss's ragdoll root (the won state
//   pays the score block under it);
// - CameraManagerHooks::bossRagdollRoot: what the boss fall camera follows;
// - AudioManagerHooks' boss and boss ball positions: where their sounds play;
// and registers the animator state handler "BossIdleStateBehavior". Call once
// per engine, after the animation system is installed.
void InstallBossHooks(engine::Engine& engine);

}  // namespace game
