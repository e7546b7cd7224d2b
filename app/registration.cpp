#include "app/game_app.h"
#include "game/core/asset_accessor.h"
#include "game/core/core_components.h"
#include "game/core/save_data_manager.h"
#include "game/flow/flow_components.h"
#include "game/level/level_components.h"

namespace app {

void RegisterGame(engine::Engine& engine, engine::Assets& assets) {
  auto& registry = engine.Registry();
  game::RegisterCoreComponents(registry);
  game::RegisterFlowComponents(registry);
  // Content kinds first: the settings refer to them.
  game::RegisterLevelContentKinds(assets);
  game::RegisterLevelComponents(registry);
  game::RegisterGameSettingsTypes(registry, assets);
  game::RegisterSaveDataComponents(registry);
}

}  // namespace app
