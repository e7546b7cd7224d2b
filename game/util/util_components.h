#pragma once
#include "engine/core/engine.h"

namespace game {

// The scene helpers, by the names templates use.
void RegisterUtilComponents(engine::ComponentRegistry& registry);

}  // namespace game
