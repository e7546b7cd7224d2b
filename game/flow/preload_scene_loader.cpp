/*
 * Requests the loading scene and does not wait for it.
 */
#include "game/flow/preload_scene_loader.h"

#include "engine/core/engine.h"

namespace game {

void PreloadSceneLoader::OnStart() {
  GetEngine().Scenes().LoadSceneAsync(kLoadingSceneBuildIndex);
}

}  // namespace game
