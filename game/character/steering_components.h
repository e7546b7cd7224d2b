#pragma once
#include "engine/core/engine.h"

namespace game {

// UIAnalogStick, IslandSteering, PlayerRunner and RunnerSectionCharacterCollider,
// by the names templates use.
void RegisterSteeringComponents(engine::ComponentRegistry& registry);

}  // namespace game
