/*
 * Packs glyph bitmaps onto shelves in one square byte array and tracks the band of rows changed
 * since the last MarkClean. Add gets a rectangle from the packer, copies the bitmap there and
 * widens the band. Space is given back only by Clear, which resets packer and pixels together.
 */
#include "engine/render/glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace engine {

ShelfPacker::ShelfPacker(int width, int height, int spacing)
    : width_(width), height_(height), spacing_(spacing) {}

std::optional<AtlasRect> ShelfPacker::Insert(int width, int height) {
  if (width <= 0 || height <= 0 || width > width_ || height > height_) return std::nullopt;
  // The lowest shelf that fits wastes the least height.
  Shelf* best = nullptr;
  for (Shelf& shelf : shelves_) {
    // usedWidth already includes the gap after the last item: with spacing 1, a second item after
    // one 10 wide starts at x = 11. The item itself must fit, but its trailing gap may pass the
    // edge.
    if (height > shelf.height || shelf.usedWidth + width > width_) continue;
    if (best == nullptr || shelf.height < best->height) best = &shelf;
  }
  if (best == nullptr) {
    if (nextShelfY_ + height > height_) return std::nullopt;
    shelves_.push_back({nextShelfY_, height, 0});
    nextShelfY_ += height + spacing_;
    best = &shelves_.back();
  }
  AtlasRect rect{best->usedWidth, best->y, width, height};
  best->usedWidth += width + spacing_;
  return rect;
}

void ShelfPacker::Clear() {
  shelves_.clear();
  nextShelfY_ = 0;
}

GlyphAtlas::GlyphAtlas(int size)
    : size_(size), packer_(size, size), pixels_(size_t(size) * size_t(size), 0) {}

std::optional<AtlasRect> GlyphAtlas::Add(const uint8_t* pixels, int width, int height, int stride) {
  auto rect = packer_.Insert(width, height);
  if (!rect) return std::nullopt;
  for (int row = 0; row < height; ++row) {
    std::memcpy(&pixels_[size_t(rect->y + row) * size_t(size_) + size_t(rect->x)],
                pixels + size_t(row) * size_t(stride), size_t(width));
  }
  if (IsDirty()) {
    dirtyBegin_ = std::min(dirtyBegin_, rect->y);
    dirtyEnd_ = std::max(dirtyEnd_, rect->y + height);
  } else {
    // A clean band is 0 to 0, so taking the minimum would stretch it up to row 0; it is replaced
    // instead.
    dirtyBegin_ = rect->y;
    dirtyEnd_ = rect->y + height;
  }
  return rect;
}

void GlyphAtlas::Clear() {
  packer_.Clear();
  std::fill(pixels_.begin(), pixels_.end(), uint8_t(0));
  // The zeroed pixels must reach the uploaded copy too, so every row counts as changed.
  dirtyBegin_ = 0;
  dirtyEnd_ = size_;
}

void GlyphAtlas::MarkClean() {
  dirtyBegin_ = dirtyEnd_ = 0;
}

}  // namespace engine
