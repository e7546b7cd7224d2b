#include "game/boss/boss_components.h"

#include <optional>

#include <glm/glm.hpp>

#include "engine/animation/animation_system.h"
#include "game/boss/boss.h"
#include "game/boss/boss_fight_state.h"
#include "game/boss/boss_idle_state_behavior.h"
#include "game/boss/boss_water_floating.h"
#include "game/boss/water_collider.h"
#include "game/character/character.h"
#include "game/flow/flow_hooks.h"
#include "game/presentation/camera_manager.h"

namespace game {

void RegisterBossComponents(engine::ComponentRegistry& registry) {
  registry.Register<Boss>("Boss");
  registry.Register<BossFightState>(std::string(kBossFightStateTypeName));
  registry.Register<BossWaterFloating>("BossWaterFloating");
  registry.Register<WaterCollider>("WaterCollider");
}

void InstallBossHooks(engine::Engine& engine) {
  CharacterHooks::Of(engine).damageBoss = [](int damage) {
    if (Boss* boss = Boss::SceneInstance()) boss->SetHealth(boss->Health() - damage);
  };
  FlowHooks::Of(engine).bossLandingPosition = []() -> std::optional<glm::vec3> {
    if (Boss* boss = Boss::SceneInstance()) return boss->RagdollRootPosition();
    return std::nullopt;
  };
  CameraManagerHooks::Of(engine).bossRagdollRoot = []() -> engine::GameObject* {
    Boss* boss = Boss::SceneInstance();
    engine::Rigidbody* root = boss ? boss->RagdollRoot() : nullptr;
    return root ? &root->Owner() : nullptr;
  };
  engine::AnimationSystem::Of(engine).RegisterStateHandler<BossIdleStateBehavior>(
      "BossIdleStateBehavior");
}

}  // namespace game
