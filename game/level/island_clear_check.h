#pragma once
// The --check-assets rule that every island can be cleared: for each layout
// of each start segment (each entry of its startSegmentRandomizationData)
// and each playable character, a monster that starts at the layout's player
// start, walks only on the island's floor, keeps clear of obstacles, solid
// props and food too big for it, and eats every food it can reach, grows to
// the level the island's gate asks for and then reaches the gate.
//
// Food drawn at random (grid cells) is not counted: a draw may bring none.
// Each food counts the least health any food kind gives at its level.
#include "engine/assets/assets.h"

namespace game {

void CheckIslandsClearable(engine::Assets& assets, engine::AssetErrors& errors);

}  // namespace game
