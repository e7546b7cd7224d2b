#pragma once
// Particles: the module that steps every active ParticleSystem once per
// frame (FrameStage::PostLateUpdate, after objects have moved) and hands the
// renderer their particles.
//
// Offers: the stepping, a gravity shared by every system (keep it in step
// with the physics gravity where effects should fall with it), the visible
// systems for drawing, and a live-particle count for tests and the overlay.
// Does not offer: drawing (the renderer does that) or culling.
// Install it before objects are built: a system joins the module when it is
// enabled, and one enabled before the module existed is not stepped.
//
//   engine::RegisterParticleComponents(engine.Registry());
//   auto& particles = engine::InstallParticles(engine);
#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "engine/particles/particle_system.h"

namespace engine {

class ComponentRegistry;
class Engine;

class Particles {
 public:
  explicit Particles(Engine& engine) : engine_(engine) {}

  glm::vec3 gravity = kDefaultParticleGravity;

  // Steps each active system by the frame's scaled or unscaled time (a stall
  // counts no longer than Time::maximumDeltaTime).
  void Update();

  // Systems with live particles, in the order they were enabled.
  void ForEachVisible(const std::function<void(const ParticleSystem&)>& fn) const;
  int LiveParticleCount() const;
  int SystemCount() const { return static_cast<int>(systems_.size()); }

  // Called by ParticleSystem when it is enabled and disabled.
  void Add(ParticleSystem& system);
  void Remove(ParticleSystem& system);

 private:
  Engine& engine_;
  std::vector<Ref<ParticleSystem>> systems_;
};

// "ParticleSystem" for templates.
void RegisterParticleComponents(ComponentRegistry& registry);

// Creates the module on the engine and steps it in FrameStage::PostLateUpdate.
Particles& InstallParticles(Engine& engine);

}  // namespace engine
