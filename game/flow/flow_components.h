#pragma once
#include "engine/assets/assets.h"
#include "engine/core/engine.h"

namespace game {

void RegisterFlowComponents(engine::ComponentRegistry& registry);

// The game's own rules for the build list, checked by --check-assets: the
// preload scene loads index 2 (the loading scene), which loads the game scene
// by name, so both must be there.
void CheckBuildListForGame(engine::Assets& assets, engine::AssetErrors& errors);
void RegisterFlowContent(engine::Assets& assets);

}  // namespace game
