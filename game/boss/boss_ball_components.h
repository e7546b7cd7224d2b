#pragma once
// The boss balls by the names templates use.
#include "engine/core/engine.h"

namespace game {

// BossBall, BossBallSpawner.
void RegisterBossBallComponents(engine::ComponentRegistry& registry);

}  // namespace game
