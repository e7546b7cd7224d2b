#pragma once
// ParticleEffectController: plays a spawned effect once and removes it.
//
// Put it on the root of an effect template (or add it to a copy): when it
// starts it collects every ParticleSystem on its object and below and plays
// each; from then on, the first frame in which none of them is still playing
// destroys the whole object. An effect with no particle systems goes in its
// first frame. Looping systems never end, so an effect meant to remove
// itself must only hold single-cycle systems.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/particles/particle_system.h"

namespace game {

class ParticleEffectController : public engine::Component {
 public:
  // Found when it starts; a system destroyed since counts as finished.
  const std::vector<engine::Ref<engine::ParticleSystem>>& ParticleSystems() const {
    return particleSystems_;
  }
  bool AnyPlaying() const;

  void OnStart() override;
  void OnUpdate() override;

 private:
  std::vector<engine::Ref<engine::ParticleSystem>> particleSystems_;
};

}  // namespace game
