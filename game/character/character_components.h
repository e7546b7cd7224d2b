#pragma once
#include "engine/assets/assets.h"
#include "engine/core/engine.h"

namespace game {

// Character and PlayerCharacter, by the names templates use.
void RegisterCharacterComponents(engine::ComponentRegistry& registry);

// Installs the character kind for the settings' references ("character")
// and for --check-assets (data/characters), with the rules across records:
// every common and rare character has a boss, no character ID is used
// twice, and the gate level is a level every character can reach without
// the level-4 unlock. Call before the settings load.
void RegisterCharacterContent(engine::Assets& assets);

}  // namespace game
