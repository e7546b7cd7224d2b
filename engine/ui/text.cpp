/*
 * Lists a label's fields for the visitor, after those of Graphic, and names the alignments.
 */
#include "engine/ui/text.h"

namespace engine {

std::span<const std::string_view> EnumNames(TextAnchor) {
  // Kept in the order of the TextAnchor values, row by row from the top: value 4 is MiddleCenter.
  static constexpr std::string_view names[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                               "MiddleLeft", "MiddleCenter", "MiddleRight",
                                               "LowerLeft",  "LowerCenter",  "LowerRight"};
  return names;
}

void Text::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("text", text);
  v("fontSize", fontSize);
  v("alignment", alignment);
  v("wrap", wrap);
  v("lineSpacing", lineSpacing);
  v("outlineColor", outlineColor);
  v("outlineWidth", outlineWidth);
}

}  // namespace engine
