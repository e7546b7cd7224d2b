/*
 * Builds font sets from the system's default fonts, or from deliberately bad paths, and checks
 * glyph lookup, text layout and the messages logged on the way. The fixture owns one log and a
 * capture of it, so what a FontSet reports while being built or while laying out text can be read
 * back afterwards. A test sets up a definition, constructs the set, asks for glyphs or a layout,
 * and then looks at the quads or the captured text.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/font.h"

namespace engine {
namespace {

bool SystemFontsPresent() {
  for (const std::string& path : DefaultFontPaths())
    if (!std::filesystem::exists(path)) return false;
  return true;
}

class FontSetTest : public ::testing::Test {
 protected:
  // GTEST_SKIP here keeps the test body from running, so the bodies may index both default paths
  // and expect two fonts without checking again.
  void SetUp() override {
    if (!SystemFontsPresent()) GTEST_SKIP() << "fonts-dejavu-core / fonts-wqy-microhei missing";
  }
  Log log;
  // Built from log and therefore declared after it; members are destroyed in reverse order, so the
  // capture goes first.
  LogCapture capture{log};
};

TEST_F(FontSetTest, LatinFromDejaVuChineseFromTheFallbackFont) {
  FontSet fonts(FontSetDef{}, log);
  ASSERT_EQ(fonts.FontCount(), 2);
  EXPECT_TRUE(fonts.FontHasGlyph(0, U'x'));
  EXPECT_FALSE(fonts.FontHasGlyph(0, U'关'));
  EXPECT_TRUE(fonts.FontHasGlyph(1, U'关'));
  EXPECT_EQ(fonts.Glyph(U'x').font, 0);
  EXPECT_EQ(fonts.Glyph(U'关').font, 1);
  EXPECT_GT(fonts.Glyph(U'关').size.x, 0.0f);
  EXPECT_EQ(fonts.Glyph(U' ').size.x, 0.0f) << "blanks take no atlas space";
  EXPECT_GT(fonts.Glyph(U' ').advance, 0.0f);
  EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(FontSetTest, LaysOutLabelsWithOneQuadPerVisibleCharacter) {
  FontSet fonts(FontSetDef{}, log);
  TextLayoutParams params;
  params.size = 100.0f;
  TextLayout layout = fonts.Layout("x2", params);
  ASSERT_EQ(layout.quads.size(), 2u);
  EXPECT_EQ(layout.lineCount, 1);
  EXPECT_NEAR(layout.size.y, fonts.LineHeight(100.0f), 1e-3f);
  EXPECT_GT(layout.size.x, 80.0f);
  EXPECT_LT(layout.quads[0].max.x, layout.quads[1].max.x);
  for (const GlyphQuad& q : layout.quads) {
    EXPECT_GT(q.uvMax.x, q.uvMin.x);
    EXPECT_GE(q.uvMin.x, 0.0f);
    EXPECT_LE(q.uvMax.y, 1.0f);
  }
  // Eight Latin letters, two Chinese characters and one digit make 11 quads; the two spaces move
  // the pen but give no quad.
  EXPECT_EQ(fonts.Layout("Chompion 关卡 1", params).quads.size(), 11u);
  EXPECT_TRUE(fonts.Layout("", params).quads.empty());
}

TEST_F(FontSetTest, WrapsAtSpacesAndBetweenChineseCharacters) {
  FontSet fonts(FontSetDef{}, log);
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"english", "Swipe to move, tap to punch. Eat food to grow and evolve!"},
      {"chinese", "吃掉食物来成长和进化然后打败首领"},
      {"one long word", "Supercalifragilisticexpialidocious"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayoutParams params;
    params.size = 40.0f;
    params.maxWidth = 260.0f;
    TextLayout layout = fonts.Layout(c.text, params);
    EXPECT_GT(layout.lineCount, 1);
    // The SDF padding lets a glyph's quad stick out a little past its advance.
    float pad = 40.0f * 10.0f / 48.0f;
    // With these numbers pad is about 8.33, so a quad may end as far right as 268.33 although the
    // text wraps at 260.
    for (const GlyphQuad& q : layout.quads) EXPECT_LE(q.max.x, params.maxWidth + pad);
    EXPECT_NEAR(layout.size.y,
                float(layout.lineCount - 1) * fonts.LineHeight(40.0f) + fonts.LineHeight(40.0f),
                1e-3f);
  }
  // Here maxWidth keeps its default, so the line breaks come from the text: three newlines give
  // four lines, and the empty third one counts.
  TextLayoutParams params;
  params.size = 40.0f;
  EXPECT_EQ(fonts.Layout("one\ntwo\n\nfour", params).lineCount, 4);
}

TEST_F(FontSetTest, AlignmentPlacesLinesInTheWrapWidth) {
  FontSet fonts(FontSetDef{}, log);
  TextLayoutParams params;
  params.size = 50.0f;
  params.maxWidth = 600.0f;
  // Returns the leftmost and rightmost quad edges of the laid-out word. It changes the shared
  // params, which is fine because each call sets align first. The huge starting values are
  // replaced by the first quad; a layout without quads would return them unchanged.
  auto extent = [&](TextAlign align) {
    params.align = align;
    TextLayout layout = fonts.Layout("HUD", params);
    float lo = 1e9f, hi = -1e9f;
    for (const GlyphQuad& q : layout.quads) lo = std::min(lo, q.min.x), hi = std::max(hi, q.max.x);
    return std::pair(lo, hi);
  };
  auto [leftLo, leftHi] = extent(TextAlign::Left);
  auto [centreLo, centreHi] = extent(TextAlign::Center);
  auto [rightLo, rightHi] = extent(TextAlign::Right);
  EXPECT_LT(leftLo, 10.0f);
  // The middle of the word belongs at 600 / 2 = 300. The tolerances leave room for quads that do
  // not start and end exactly on the line's edges.
  EXPECT_NEAR((centreLo + centreHi) * 0.5f, 300.0f, 8.0f);
  EXPECT_NEAR(rightHi, 600.0f, 10.0f);
  // Alignment may shift the word but not stretch it.
  EXPECT_NEAR(rightHi - rightLo, leftHi - leftLo, 1e-3f);
}

TEST_F(FontSetTest, MissingFontIsAnErrorAndTheOtherStandsIn) {
  FontSetDef def;
  def.paths = {"/no/such/DejaVuSans.ttf", DefaultFontPaths()[1]};
  FontSet fonts(def, log);
  EXPECT_EQ(fonts.FontCount(), 1);
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_NE(capture.Errors()[0].find("render: font file /no/such/DejaVuSans.ttf not found; "
                                     "falling back to " +
                                     DefaultFontPaths()[1]),
            std::string::npos);
  TextLayoutParams params;
  // Three visible characters still give three quads, although one font now has to serve both
  // scripts.
  EXPECT_EQ(fonts.Layout("x2 关", params).quads.size(), 3u);
}

TEST_F(FontSetTest, NoFontAtAllDrawsNothingButSaysSo) {
  FontSetDef def;
  def.paths = {"/no/such/a.ttf", "/no/such/b.ttc"};
  FontSet fonts(def, log);
  EXPECT_FALSE(fonts.HasFonts());
  EXPECT_TRUE(capture.Contains("render: no font could be loaded"));
  // Layout must cope with an empty font set by returning no quads.
  EXPECT_TRUE(fonts.Layout("x2", TextLayoutParams{}).quads.empty());
}

TEST_F(FontSetTest, NotAFontFileIsSkippedWithAnError) {
  std::string path = ::testing::TempDir() + "/not-a-font.ttf";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("this is not a font", f);
    // Closing flushes the text to disk before the font set opens the same path.
    std::fclose(f);
  }
  FontSetDef def;
  def.paths = {path, DefaultFontPaths()[0]};
  FontSet fonts(def, log);
  EXPECT_EQ(fonts.FontCount(), 1);
  EXPECT_TRUE(capture.Contains("is not a TrueType font"));
}

TEST_F(FontSetTest, CharactersNoFontHasAndBrokenBytesShowAStandIn) {
  FontSet fonts(FontSetDef{}, log);
  const GlyphInfo& unknown = fonts.Glyph(0x10FFFD);  // private use, in neither font
  EXPECT_GT(unknown.size.x, 0.0f);
  TextLayout layout = fonts.Layout(
      "a\xFF"
      "b",
      TextLayoutParams{});
  EXPECT_EQ(layout.quads.size(), 3u);
}

TEST_F(FontSetTest, AFullAtlasIsWipedAndTheTextIsLaidOutAgain) {
  FontSetDef def;
  def.atlasSize = 256;  // room for a couple of dozen glyphs
  FontSet fonts(def, log);
  // These 62 different characters are more than the small atlas can hold, which forces at least
  // one wipe during a single Layout call; the generation counter shows that it happened.
  std::string many = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  fonts.Layout(many, TextLayoutParams{});
  uint32_t generation = fonts.AtlasGeneration();
  EXPECT_GT(generation, 0u);
  EXPECT_TRUE(capture.Contains("render: glyph atlas 256x256 is full"));
  // A short text laid out after the wipe finds every glyph in the atlas.
  TextLayout layout = fonts.Layout("x2", TextLayoutParams{});
  ASSERT_EQ(layout.quads.size(), 2u);
  for (const GlyphQuad& q : layout.quads) EXPECT_GT(q.uvMax.x, q.uvMin.x);
  // Running out of atlas space is logged, but not as an error.
  EXPECT_TRUE(capture.Errors().empty());
}

}  // namespace
}  // namespace engine
