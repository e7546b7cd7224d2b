/*
 * Checks how rectangles are packed into a fixed area and how glyph bitmaps are copied into an
 * atlas that tracks changed rows. The sizes are small enough to follow by hand. The packer is
 * filled until it refuses and then cleared for reuse. The atlas goes through an upload cycle:
 * marked clean, dirtied by Add, marked clean again, then dirtied as a whole by Clear.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/glyph_atlas.h"

namespace engine {
namespace {

// The comparisons are strict, so rectangles that merely share an edge do not overlap: one at x 0
// with width 10 and one at x 10 are apart.
bool Overlap(const AtlasRect& a, const AtlasRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(ShelfPackerTest, PlacesRectanglesApartInsideUntilFull) {
  ShelfPacker packer(64, 64);
  std::vector<AtlasRect> placed;
  // One pass over the five sizes covers 1189 pixels, so 40 inserts would need 9512, while the
  // atlas has 4096. The loop must therefore end at the break.
  const int sizes[][2] = {{10, 12}, {20, 8}, {7, 12}, {30, 20}, {15, 15}};
  for (int round = 0; round < 40; ++round) {
    const auto& s = sizes[round % 5];
    auto rect = packer.Insert(s[0], s[1]);
    if (!rect) break;
    EXPECT_GE(rect->x, 0);
    EXPECT_GE(rect->y, 0);
    EXPECT_LE(rect->x + rect->width, 64);
    EXPECT_LE(rect->y + rect->height, 64);
    for (const AtlasRect& other : placed) EXPECT_FALSE(Overlap(*rect, other));
    placed.push_back(*rect);
  }
  EXPECT_GT(placed.size(), 5u);
  EXPECT_LT(placed.size(), 40u) << "a 64x64 atlas cannot hold all of these";
  EXPECT_FALSE(packer.Insert(60, 60));
  packer.Clear();
  EXPECT_TRUE(packer.Insert(60, 60));
}

TEST(ShelfPackerTest, RejectsEmptyAndOversizedRequests) {
  ShelfPacker packer(32, 32);
  EXPECT_FALSE(packer.Insert(0, 5));
  EXPECT_FALSE(packer.Insert(5, -1));
  EXPECT_FALSE(packer.Insert(33, 1));
  EXPECT_FALSE(packer.Insert(1, 33));
  EXPECT_TRUE(packer.Insert(32, 32));
}

TEST(GlyphAtlasTest, CopiesBitmapsAndTracksTheRowsToUpload) {
  GlyphAtlas atlas(32);
  atlas.MarkClean();
  std::vector<uint8_t> bitmap = {1, 2, 3, 0xAA, 4, 5, 6, 0xAA};  // 3x2, stride 4
  auto a = atlas.Add(bitmap.data(), 3, 2, 4);
  ASSERT_TRUE(a);
  const auto& px = atlas.Pixels();
  EXPECT_EQ(px[size_t(a->y) * 32 + size_t(a->x)], 1);
  // Pixels are stored row by row, 32 to a row. The bitmap's second row starts at index 4, so its
  // third column is index 6, which holds the value 6.
  EXPECT_EQ(px[size_t(a->y + 1) * 32 + size_t(a->x + 2)], 6);
  EXPECT_EQ(px[size_t(a->y) * 32 + size_t(a->x + 3)], 0) << "stride padding is not copied";
  ASSERT_TRUE(atlas.IsDirty());
  EXPECT_EQ(atlas.DirtyBegin(), a->y);
  EXPECT_EQ(atlas.DirtyEnd(), a->y + 2);

  std::vector<uint8_t> tall(20, 9);
  auto b = atlas.Add(tall.data(), 1, 20, 1);
  ASSERT_TRUE(b);
  // There was no MarkClean since the first Add, so the dirty range must cover the rows of both
  // bitmaps.
  EXPECT_EQ(atlas.DirtyBegin(), std::min(a->y, b->y));
  EXPECT_EQ(atlas.DirtyEnd(), std::max(a->y + 2, b->y + 20));
  atlas.MarkClean();
  EXPECT_FALSE(atlas.IsDirty());
  atlas.Clear();
  EXPECT_EQ(atlas.DirtyEnd() - atlas.DirtyBegin(), 32) << "a cleared atlas uploads whole";
  EXPECT_EQ(atlas.Pixels()[size_t(a->y) * 32 + size_t(a->x)], 0);
}

}  // namespace
}  // namespace engine
