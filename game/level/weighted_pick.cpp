/*
 * Turns a list of weights into a chosen index, either from a given draw or from one taken here.
 */
#include "game/level/weighted_pick.h"

namespace game {

int WeightedPick(std::span<const float> weights, float r) {
  float c = 0.0f;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const float w = weights[i];
    if (w <= 0.0f) continue;
    // With weights 0, 2, 3 and r = 2, index 1 wins.
    if (c <= r && r <= c + w) return static_cast<int>(i);
    c += w;
  }
  return -1;
}

int DrawWeighted(std::span<const float> weights, engine::Random& random) {
  float sum = 0.0f;
  for (float w : weights) sum += w;
  return WeightedPick(weights, random.Range(0.0f, sum));
}

}  // namespace game
