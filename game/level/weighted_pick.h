#pragma once
// The weighted draw of the level generator and the grid generator: given a
// draw r from 0 to the sum of the weights (both ends included), the first
// entry whose stretch [c, c + w] holds r, walking the entries in order with
// a running total c and passing over weights of 0 or less. A boundary draw
// therefore goes to the earlier entry.
#include <span>

#include "engine/base/random.h"

namespace game {

// The index chosen by draw `r`, or -1 when no entry holds it.
int WeightedPick(std::span<const float> weights, float r);

// Draws r from `random` over the sum of the weights (every weight counts in
// the sum, as authored) and picks with it; one draw whatever the outcome.
int DrawWeighted(std::span<const float> weights, engine::Random& random);

}  // namespace game
