/*
 * Gives everyone who asks the same per-engine WorldHooks, so installers and callers share it.
 */
#include "game/world/world_hooks.h"

#include <memory>

#include "engine/core/engine.h"

namespace game {

WorldHooks& WorldHooks::Of(engine::Engine& engine) {
  if (auto* hooks = engine.GetModule<WorldHooks>()) return *hooks;
  return engine.SetModule(std::make_shared<WorldHooks>());
}

}  // namespace game
