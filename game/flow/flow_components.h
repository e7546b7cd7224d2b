#pragma once
#include "engine/core/engine.h"

namespace game {

void RegisterFlowComponents(engine::ComponentRegistry& registry);

}  // namespace game
