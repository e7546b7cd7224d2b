#include "engine/base/random.h"

namespace engine {

void Random::InitState(int seed) {
  // PCG32 seeding: a fixed stream, the seed mixed in as the initial state.
  state_.state = 0;
  state_.inc = (0xda3e39cb94b95bdbULL << 1u) | 1u;
  NextUInt();
  state_.state += static_cast<std::uint64_t>(static_cast<std::int64_t>(seed));
  NextUInt();
}

std::uint32_t Random::NextUInt() {
  std::uint64_t old = state_.state;
  state_.state = old * 6364136223846793005ULL + state_.inc;
  auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
  std::uint64_t scaled = (static_cast<std::uint64_t>(NextUInt()) * span) >> 32u;
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(scaled));
}

float Random::Value() {
  // 24 bits: every value k / (2^24 - 1) is exact in a float, so 0 and 1 both occur.
  std::uint32_t bits = NextUInt() >> 8u;
  return static_cast<float>(bits) * (1.0f / 16777215.0f);
}

float Random::Range(float min, float maxInclusive) {
  if (!(maxInclusive > min)) return min;
  return min + (maxInclusive - min) * Value();
}

}  // namespace engine
