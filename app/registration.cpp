#include "app/game_app.h"
#include "game/core/asset_accessor.h"
#include "game/core/core_components.h"
#include "game/core/save_data_manager.h"
#include "game/flow/flow_components.h"
#include "game/level/level_components.h"
#include "game/character/character_components.h"
#include "game/character/steering_components.h"
#include "game/services/services_components.h"
#include "game/ui/language_data.h"
#include "game/ui/ui_components.h"
#include "game/util/util_components.h"
#include "game/world/food_data.h"
#include "game/world/world_components.h"

namespace app {

void RegisterGame(engine::Engine& engine, engine::Assets& assets) {
  auto& registry = engine.Registry();
  game::RegisterCoreComponents(registry);
  game::RegisterFlowComponents(registry);
  game::RegisterCharacterComponents(registry);
  game::RegisterSteeringComponents(registry);
  game::RegisterUtilComponents(registry);
  game::RegisterWorldComponents(registry);
  game::RegisterGameUiComponents(registry);
  game::RegisterServicesComponents(registry);
  // Content kinds before the settings load: the settings refer to them.
  game::RegisterCharacterContent(assets);
  game::RegisterFoodContent(assets, registry);
  game::RegisterLevelContentKinds(assets);
  game::RegisterLanguageContentKind();
  game::RegisterLevelComponents(registry);
  game::RegisterGameSettingsTypes(registry, assets);
  game::RegisterSaveDataComponents(registry);
}

}  // namespace app
