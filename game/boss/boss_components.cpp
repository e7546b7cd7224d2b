/*
 * Registers the boss fight's components and fills the callbacks through which the character, flow,
 * camera and audio modules reach the boss. The boss callbacks look it up at each call instead of
 * keeping a pointer, so they can be installed before a scene has one. With no boss found, damage
 * is dropped and the others return null or no value.
 */
#include "game/boss/boss_components.h"

#include <optional>

#include <glm/glm.hpp>

#include "engine/animation/animation_system.h"
#include "game/boss/boss.h"
#include "game/boss/boss_ball.h"
#include "game/boss/boss_fight_state.h"
#include "game/boss/boss_idle_state_behavior.h"
#include "game/boss/boss_water_floating.h"
#include "game/boss/water_collider.h"
#include "game/character/character.h"
#include "game/flow/flow_hooks.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/camera_manager.h"

namespace game {

void RegisterBossComponents(engine::ComponentRegistry& registry) {
  registry.Register<Boss>("Boss");
  registry.Register<BossFightState>(std::string(kBossFightStateTypeName));
  registry.Register<BossWaterFloating>("BossWaterFloating");
  registry.Register<WaterCollider>("WaterCollider");
}

void InstallBossHooks(engine::Engine& engine) {
  // The difference is handed on unclamped: 2 health and 5 damage asks SetHealth for -3.
  CharacterHooks::Of(engine).damageBoss = [](int damage) {
    if (Boss* boss = Boss::SceneInstance()) boss->SetHealth(boss->Health() - damage);
  };
  FlowHooks::Of(engine).bossLandingPosition = []() -> std::optional<glm::vec3> {
    if (Boss* boss = Boss::SceneInstance()) return boss->RagdollRootPosition();
    return std::nullopt;
  };
  CameraManagerHooks::Of(engine).bossRagdollRoot = []() -> engine::GameObject* {
    Boss* boss = Boss::SceneInstance();
    // Both a missing boss and a boss without a ragdoll root end up as null for the camera.
    engine::Rigidbody* root = boss ? boss->RagdollRoot() : nullptr;
    return root ? &root->Owner() : nullptr;
  };
  // Sounds need a place, not the one boss: with none or two it is "no boss"
  // (the player's place), and nothing is logged on the way.
  auto theBoss = [&engine]() -> Boss* {
    auto bosses = engine.FindObjectsOfType<Boss>();
    return bosses.size() == 1 ? bosses.front() : nullptr;
  };
  auto& audio = AudioManagerHooks::Of(engine);
  // The audio callbacks copy theBoss because they outlive this function; the engine it refers to
  // must outlive them in turn.
  audio.bossPosition = [theBoss]() -> std::optional<glm::vec3> {
    if (Boss* boss = theBoss()) return boss->GetTransform().Position();
    return std::nullopt;
  };
  audio.bossRagdollRootPosition = [theBoss]() -> std::optional<glm::vec3> {
    if (Boss* boss = theBoss()) return boss->RagdollRootPosition();
    return std::nullopt;
  };
  audio.bossBallPosition = [](BossBall& ball) -> std::optional<glm::vec3> {
    return ball.GetTransform().Position();
  };
  engine::AnimationSystem::Of(engine).RegisterStateHandler<BossIdleStateBehavior>(
      "BossIdleStateBehavior");
}

}  // namespace game
