#include "game/flow/flow_components.h"

#include "game/flow/loading_scene_manager.h"
#include "game/flow/preload_scene_loader.h"

namespace game {

void RegisterFlowComponents(engine::ComponentRegistry& registry) {
  registry.Register<PreloadSceneLoader>("PreloadSceneLoader");
  registry.Register<LoadingSceneManager>("LoadingSceneManager");
}

}  // namespace game
