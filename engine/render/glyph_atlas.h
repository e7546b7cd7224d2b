#pragma once
// A single-channel texture atlas filled glyph by glyph (shelf packing), kept
// on the CPU; the renderer uploads the rows that changed. Glyphs are added as
// text needs them, since Chinese text cannot be baked in advance.
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

struct AtlasRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Rows ("shelves") of the height of their first item; items go left to right.
class ShelfPacker {
 public:
  ShelfPacker(int width, int height, int spacing = 1);

  // A free rectangle of this size, or nothing when the atlas is full.
  std::optional<AtlasRect> Insert(int width, int height);
  void Clear();
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  struct Shelf {
    int y;
    int height;
    int usedWidth;
  };
  int width_;
  int height_;
  int spacing_;
  int nextShelfY_ = 0;
  std::vector<Shelf> shelves_;
};

class GlyphAtlas {
 public:
  explicit GlyphAtlas(int size);

  // Copies a bitmap (one byte per pixel, `stride` bytes a row) into a free
  // place. Nothing when the atlas is full.
  std::optional<AtlasRect> Add(const uint8_t* pixels, int width, int height, int stride);
  void Clear();

  int Size() const { return size_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }

  // Rows touched since the last MarkClean, as [first, last), empty if none.
  bool IsDirty() const { return dirtyEnd_ > dirtyBegin_; }
  int DirtyBegin() const { return dirtyBegin_; }
  int DirtyEnd() const { return dirtyEnd_; }
  void MarkClean();

 private:
  int size_;
  ShelfPacker packer_;
  std::vector<uint8_t> pixels_;
  int dirtyBegin_ = 0;
  int dirtyEnd_ = 0;
};

}  // namespace engine
