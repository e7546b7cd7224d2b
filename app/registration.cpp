#include "app/game_app.h"
#include "game/core/core_components.h"
#include "game/flow/flow_components.h"

namespace app {

void RegisterGame(engine::Engine& engine, engine::Assets& assets) {
  auto& registry = engine.Registry();
  game::RegisterCoreComponents(registry);
  game::RegisterFlowComponents(registry);
  (void)assets;
}

}  // namespace app
