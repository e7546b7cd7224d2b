#pragma once
// The one seedable random source of the game.
//
// Our own generator (PCG32 with integer-only range reduction), so the same
// seed gives the same draws on every machine, compiler and standard library.
// Nothing in the game draws from anywhere else: level layouts depend on it.
#include <cstdint>

namespace engine {

class Random {
 public:
  Random() { InitState(0); }
  explicit Random(int seed) { InitState(seed); }

  void InitState(int seed);

  // Uniform in [min, maxExclusive); returns min when the range is empty.
  int Range(int min, int maxExclusive);
  // Uniform in [min, maxInclusive]; returns min when max <= min.
  float Range(float min, float maxInclusive);
  // Uniform in [0, 1], both ends included.
  float Value();

  std::uint32_t NextUInt();

  struct State {
    std::uint64_t state = 0;
    std::uint64_t inc = 0;
    bool operator==(const State&) const = default;
  };
  State GetState() const { return state_; }
  void SetState(State s) { state_ = s; }

 private:
  State state_;
};

}  // namespace engine
