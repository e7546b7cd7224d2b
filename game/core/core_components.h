/*
 * Declares the call that registers the core event components by name.
 */
#pragma once
#include "engine/core/engine.h"

namespace game {

void RegisterCoreComponents(engine::ComponentRegistry& registry);

}  // namespace game
