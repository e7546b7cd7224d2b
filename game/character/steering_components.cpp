/*
 * Binds the steering component classes to the names templates use, so changing a string here means
 * changing the templates that carry it.
 */
#include "game/character/steering_components.h"

#include "game/character/island_steering.h"
#include "game/character/player_runner.h"
#include "game/character/runner_section_character_collider.h"
#include "game/character/ui_analog_stick.h"

namespace game {

void RegisterSteeringComponents(engine::ComponentRegistry& registry) {
  registry.Register<UIAnalogStick>("UIAnalogStick");
  registry.Register<IslandSteering>("IslandSteering");
  registry.Register<PlayerRunner>("PlayerRunner");
  registry.Register<RunnerSectionCharacterCollider>("RunnerSectionCharacterCollider");
}

}  // namespace game
