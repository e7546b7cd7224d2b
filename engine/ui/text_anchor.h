#pragma once
// Where a Text sits in its rectangle. Kept apart from text.h so the draw list
// can be read without the widget classes.
#include <span>
#include <string_view>

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
std::span<const std::string_view> EnumNames(TextAnchor);
// 0 left, 1 centre, 2 right.
inline int AnchorColumn(TextAnchor a) {
  return static_cast<int>(a) % 3;
}
// 0 top, 1 middle, 2 bottom.
inline int AnchorRow(TextAnchor a) {
  return static_cast<int>(a) / 3;
}

}  // namespace engine
