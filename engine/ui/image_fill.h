#pragma once
// How an Image is partly filled. Kept apart from image.h so the draw list
// can be read without the widget classes.
//
// Fill origins follow the renderer's: Horizontal 0 left, 1 right; Vertical 0
// bottom, 1 top; Radial90 0 bottom-left, 1 top-left, 2 top-right, 3
// bottom-right; Radial180 0 bottom, 1 left, 2 top, 3 right; Radial360 0
// bottom, 1 right, 2 top, 3 left. None draws the whole image.
#include <span>
#include <string_view>

namespace engine {

enum class ImageFillMethod { None, Horizontal, Vertical, Radial90, Radial180, Radial360 };
std::span<const std::string_view> EnumNames(ImageFillMethod);

}  // namespace engine
