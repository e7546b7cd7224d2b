/*
 * Floats the boss's ragdoll, one physics step at a time. The height of the ragdoll root alone
 * decides for the whole body: below the water plane each part is pushed up, otherwise its upward
 * speed is capped. Until the root first moves upward, fast parts are slowed as well, and hasGoneUp
 * ends that.
 */
#include "game/boss/boss_water_floating.h"

#include <optional>

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render_components.h"
#include "game/boss/boss.h"
#include "game/level/level_generator.h"

namespace game {

namespace {

// Slowing of fast bodies before the boss first rises: this fraction of the
// way to the speed limit each step.
constexpr float kDampingBlend = 0.2f;
constexpr float kFastSpeedFactor = 1.5f;

std::optional<float> WaterHeight() {
  LevelGenerator* generator = LevelGenerator::SceneInstance();
  engine::MeshRenderer* water = generator ? generator->WaterPlane() : nullptr;
  if (!water) return std::nullopt;
  return water->GetTransform().Position().y;
}

}  // namespace

void BossWaterFloating::Fields(engine::FieldVisitor& v) {
  v("upwardPushForce", upwardPushForce);
  v("maxUpwardSpeed", maxUpwardSpeed);
}

void BossWaterFloating::OnFixedUpdate() {
  Boss* boss = GetComponent<Boss>();
  if (!boss) return;
  const auto& bodies = boss->RagdollRigidbodies();
  const float fastSpeed = kFastSpeedFactor * maxUpwardSpeed;

  if (!hasGoneUp) {
    for (const auto& ref : bodies) {
      engine::Rigidbody* body = ref.Get();
      if (!body) continue;
      const glm::vec3 v = body->Velocity();
      const float speed = glm::length(v);
      // Eases towards the limit and keeps the direction: with maxUpwardSpeed 2 the limit is 3, and
      // a speed of 8 becomes 8 - 0.2 x 5 = 7.
      if (speed > fastSpeed) body->SetVelocity(glm::mix(v, v / speed * fastSpeed, kDampingBlend));
    }
  }

  const std::optional<float> water = WaterHeight();
  // With no water plane to compare with, nothing is pushed and only the cap applies.
  if (water && boss->RagdollRootPosition().y < *water) {
    for (const auto& ref : bodies)
      if (engine::Rigidbody* body = ref.Get())
        body->AddForce({0.0f, upwardPushForce, 0.0f}, engine::ForceMode::Force);
  } else {
    for (const auto& ref : bodies) {
      engine::Rigidbody* body = ref.Get();
      if (!body) continue;
      glm::vec3 v = body->Velocity();
      // Only y is cut, so sideways and falling motion stay as they are.
      if (v.y > maxUpwardSpeed) {
        v.y = maxUpwardSpeed;
        body->SetVelocity(v);
      }
    }
  }

  engine::Rigidbody* root = boss->RagdollRoot();
  // Tested last, so the step that first finds the root rising has still had its slowing.
  if (root && root->Velocity().y > 0.0f) hasGoneUp = true;
}

}  // namespace game
