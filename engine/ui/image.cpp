/*
 * Lists the fill method names and hands an image's settings to a field visitor.
 */
#include "engine/ui/image.h"

namespace engine {

std::span<const std::string_view> EnumNames(ImageFillMethod) {
  static constexpr std::string_view names[] = {"None",     "Horizontal", "Vertical",
                                               "Radial90", "Radial180",  "Radial360"};
  return names;
}

void Image::Fields(FieldVisitor& v) {
  // The base call visits color and raycastTarget; without it the visitor would miss them.
  Graphic::Fields(v);
  v("sprite", sprite);
  v("fillMethod", fillMethod);
  v("fillOrigin", fillOrigin);
  v("fillAmount", fillAmount);
  v("fillClockwise", fillClockwise);
  v("cornerRadius", cornerRadius);
  v("borderWidth", borderWidth);
}

}  // namespace engine
