/*
 * Makes the game flow known to the engine. One function registers the flow's component types under
 * their names, which name lookups compare against. Another adds a check to the assets that reads
 * the build list and reports a missing loading or game scene as an asset error. Adding the check
 * does not run it; the errors appear when the asset checks are run.
 */
#include "game/flow/flow_components.h"

#include <algorithm>

#include <fmt/format.h>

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
#include "game/flow/session_manager.h"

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
  registry.Register<SessionManager>("SessionManager");
}

void CheckBuildListForGame(engine::Assets& assets, engine::AssetErrors& errors) {
  // Read errors go into a list of their own, so that a broken build list can be told apart from
  // one that was read well but lacks a scene.
  engine::AssetErrors listErrors;
  const std::vector<std::string> names = engine::ReadBuildList(assets, listErrors);
  if (!listErrors.empty()) return;  // CheckAll reports those itself
  const std::string file = "scenes/build.json";
  const auto loading = static_cast<std::size_t>(PreloadSceneLoader::kLoadingSceneBuildIndex);
  // This tests only that the index exists, not which scene sits there. With the loading index at
  // 2, a list of 2 scenes is reported and one of 3 passes.
  if (names.size() <= loading) {
    errors.push_back({file, "scenes",
                      fmt::format("the loading scene must be at index {}, but the list has {} "
                                  "scene(s)",
                                  loading, names.size())});
  }
  // The game scene is loaded by name, so it may stand anywhere in the list. This runs even after
  // the error above, so one pass can report both.
  if (std::find(names.begin(), names.end(), LoadingSceneManager::kGameSceneName) == names.end()) {
    errors.push_back({file, "scenes",
                      fmt::format("the game scene \"{}\" is not in the build list",
                                  LoadingSceneManager::kGameSceneName)});
  }
}

void RegisterFlowContent(engine::Assets& assets) {
  assets.AddCheck(&CheckBuildListForGame);
}

}  // namespace game
