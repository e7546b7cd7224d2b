#pragma once
// Whole-number sums that stop at the ends of int instead of wrapping round:
// level numbers, coin totals and level delays can come from debug or remote
// input, and a wrapped sum would turn a huge value into a negative one.
#include <limits>

namespace game {

constexpr int SaturatingAdd(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

}  // namespace game
