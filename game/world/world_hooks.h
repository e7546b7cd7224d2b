#pragma once
// WorldHooks: what the world objects ask of modules built on top of them, as
// an engine module those modules fill in at start (an empty hook leaves that
// part out; tests install only what they check).
//
//   game::WorldHooks::Of(engine).attackPointReached = [](game::Character& c) {
//     auto* renderer = ...the renderer on c.CurrentCharacterRenderer()...;
//     return renderer ? &renderer->onAnimationAttackPointReached : nullptr;
//   };
#include <functional>

#include "engine/core/event_wrapper.h"

namespace engine {
class Engine;
}

namespace game {

class Character;

struct WorldHooks {
  // The event the character's current visual raises at the hit point of its
  // attack animation; nullptr when the visual has none. A coin chest struck
  // by a strong character opens at that point. Without this hook (or without
  // such an event) the chest opens at once on the strike.
  std::function<engine::EventWrapper<>*(Character& character)> attackPointReached;

  // The engine's hooks, installed empty on first use.
  static WorldHooks& Of(engine::Engine& engine);
};

}  // namespace game
