/*
 * Keeps the list of enabled particle systems and steps them once per frame. Systems enter and
 * leave through Add and Remove, and the list holds Refs, so entries whose system is gone are
 * pruned at the next Update. The drawing and counting calls repeat the null and active checks
 * because they may run before that pruning.
 */
#include "engine/particles/particles.h"

#include <algorithm>
#include <memory>

#include "engine/core/engine.h"

namespace engine {

void Particles::Update() {
  const Time& time = engine_.GetTime();
  const float scaled = time.deltaTime;
  // Unscaled time gets its own cap here, so a long stall does not become one huge step.
  const float unscaled = std::min(time.unscaledDeltaTime, time.maximumDeltaTime);
  std::erase_if(systems_, [](const Ref<ParticleSystem>& r) { return !r; });
  // A system destroyed during the frame reads as empty and is skipped.
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    ParticleSystem* system = systems_[i].Get();
    if (!system || !system->IsActiveAndEnabled()) continue;
    system->Simulate(system->useUnscaledTime ? unscaled : scaled, gravity);
  }
}

void Particles::ForEachVisible(const std::function<void(const ParticleSystem&)>& fn) const {
  for (const auto& ref : systems_) {
    const ParticleSystem* system = ref.Get();
    if (system && system->IsActiveAndEnabled() && system->ParticleCount() > 0) fn(*system);
  }
}

int Particles::LiveParticleCount() const {
  int count = 0;
  for (const auto& ref : systems_)
    if (const ParticleSystem* system = ref.Get(); system && system->IsActiveAndEnabled())
      count += system->ParticleCount();
  return count;
}

void Particles::Add(ParticleSystem& system) {
  // A second Add must not create a second entry, or the system would be stepped twice per frame.
  for (const auto& ref : systems_)
    if (ref == &system) return;
  systems_.emplace_back(&system);
}

void Particles::Remove(ParticleSystem& system) {
  std::erase_if(systems_, [&system](const Ref<ParticleSystem>& r) { return r.Raw() == &system; });
}

void RegisterParticleComponents(ComponentRegistry& registry) {
  registry.Register<ParticleSystem>("ParticleSystem");
}

Particles& InstallParticles(Engine& engine) {
  Particles& particles = engine.SetModule(std::make_shared<Particles>(engine));
  // The callback holds a plain reference, so the module must stay alive as long as the engine can
  // run this stage.
  engine.AddSystem(FrameStage::PostLateUpdate, [&particles] { particles.Update(); });
  return particles;
}

}  // namespace engine
