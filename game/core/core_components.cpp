/*
 * Makes the two event component classes known to the registry under their names.
 */
#include "game/core/core_components.h"

#include "game/core/game_events.h"

namespace game {

void RegisterCoreComponents(engine::ComponentRegistry& registry) {
  registry.Register<GameEvents>("GameEvents");
  registry.Register<GameSessionEvents>("GameSessionEvents");
}

}  // namespace game
