#pragma once
// Player: the marker on the player's root object (beside PlayerCharacter, the
// bridge runner and the rigid body). It has no behaviour of its own: the
// phase states find the player's root through it, test its height against
// the water on the island, move it on the run to the boss, and keep it
// enabled only while the island phase runs.
#include "game/core/scene_singleton.h"

namespace game {

class Player : public SceneSingleton<Player> {};

}  // namespace game
