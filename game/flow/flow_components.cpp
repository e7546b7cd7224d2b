#include "game/flow/flow_components.h"

#include "game/flow/game_lost_state.h"
#include "game/flow/game_runner_state.h"
#include "game/flow/game_state.h"
#include "game/flow/game_won_state.h"
#include "game/flow/level_manager.h"
#include "game/flow/loading_scene_manager.h"
#include "game/flow/main_menu_first_touch_controller.h"
#include "game/flow/main_menu_state.h"
#include "game/flow/player.h"
#include "game/flow/preload_objects_manager.h"
#include "game/flow/preload_scene_loader.h"

namespace game {

void RegisterFlowComponents(engine::ComponentRegistry& registry) {
  registry.Register<PreloadSceneLoader>("PreloadSceneLoader");
  registry.Register<LoadingSceneManager>("LoadingSceneManager");
  registry.Register<LevelManager>("LevelManager");
  registry.Register<PreloadObjectsManager>("PreloadObjectsManager");
  registry.Register<MainMenuState>("MainMenuState");
  registry.Register<GameState>("GameState");
  registry.Register<GameRunnerState>("GameRunnerState");
  registry.Register<GameWonState>("GameWonState");
  registry.Register<GameLostState>("GameLostState");
  registry.Register<Player>("Player");
  registry.Register<MainMenuFirstTouchController>("MainMenuFirstTouchController");
}

}  // namespace game
