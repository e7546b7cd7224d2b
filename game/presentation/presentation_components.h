#pragma once
#include "engine/core/engine.h"

namespace game {

// CameraManager and RunnerCamera, by the names templates use.
void RegisterPresentationComponents(engine::ComponentRegistry& registry);

}  // namespace game
