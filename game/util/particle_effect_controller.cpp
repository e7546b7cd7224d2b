/*
 * Gathers particle systems once at start, plays them, and polls them each update until its owner
 * can be destroyed. OnStart has to run first, because an empty list reads as finished.
 */
#include "game/util/particle_effect_controller.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace game {

bool ParticleEffectController::AnyPlaying() const {
  for (const auto& system : particleSystems_) {
    if (system && system->IsPlaying()) return true;
  }
  return false;
}

void ParticleEffectController::OnStart() {
  particleSystems_.clear();
  for (engine::ParticleSystem* system :
       Owner().GetComponentsInChildren<engine::ParticleSystem>(/*includeInactive=*/true)) {
    particleSystems_.emplace_back(system);
    system->Play();
  }
}

void ParticleEffectController::OnUpdate() {
  if (!AnyPlaying()) GetEngine().Destroy(Owner());
}

}  // namespace game
