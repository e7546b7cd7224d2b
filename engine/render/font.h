#pragma once
// Fonts and text layout on the CPU: TrueType fonts read with stb_truetype,
// glyphs rendered on demand as signed distance fields into one GlyphAtlas, so
// one atlas serves every text size and gives outlines for free.
//
// A FontSet is an ordered list of fonts: each character comes from the first
// font that has it (DejaVu Sans for Latin, WenQuanYi Micro Hei for Chinese).
// A font file that is missing is an error in the log and the others stand in.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/base/log.h"
#include "engine/render/glyph_atlas.h"

namespace engine {

// The fonts the game ships with, from their Debian packages.
std::vector<std::string> DefaultFontPaths();

struct FontSetDef {
  std::vector<std::string> paths = DefaultFontPaths();
  int atlasSize = 2048;
  // Glyphs are rendered at this em size in pixels; the distance field spreads
  // `sdfPadding` pixels outside each outline (the widest outline possible).
  int glyphSize = 48;
  int sdfPadding = 8;
};

// One glyph in the atlas, measured in pixels at the set's glyph size.
struct GlyphInfo {
  float advance = 0.0f;
  glm::vec2 offset{0.0f};  // top-left of the bitmap from the pen on the baseline, y down
  glm::vec2 size{0.0f};    // bitmap size; 0 for blanks
  glm::vec2 uvMin{0.0f};
  glm::vec2 uvMax{0.0f};
  int font = -1;  // which font of the set drew it
  int glyphIndex = 0;
};

enum class TextAlign { Left, Center, Right };

struct TextLayoutParams {
  float size = 32.0f;     // em size in pixels (or world units, for labels)
  float maxWidth = 0.0f;  // wrap lines longer than this; 0 never wraps
  TextAlign align = TextAlign::Left;
  float lineSpacing = 1.0f;
};

struct GlyphQuad {
  glm::vec2 min{0.0f};  // y down, relative to the top-left of the text block
  glm::vec2 max{0.0f};
  glm::vec2 uvMin{0.0f};
  glm::vec2 uvMax{0.0f};
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  glm::vec2 size{0.0f};  // width of the widest line (or maxWidth), height of all lines
  int lineCount = 0;
};

class FontSet {
 public:
  FontSet(const FontSetDef& def, Log& log);
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  int FontCount() const;
  bool HasFonts() const { return FontCount() > 0; }
  // Whether the font at `fontIndex` has a glyph for the character.
  bool FontHasGlyph(int fontIndex, char32_t cp) const;

  // The glyph for a character, rendered into the atlas the first time. A
  // character no font has shows as U+FFFD (or '?'). A copy, since adding a
  // glyph may wipe a full atlas and every glyph with it.
  GlyphInfo Glyph(char32_t cp);

  // Lays out UTF-8 text: '\n' breaks lines, long lines wrap at spaces, and
  // Chinese (which has no spaces) wraps between any two characters.
  TextLayout Layout(std::string_view utf8, const TextLayoutParams& params);
  TextLayout Layout(std::u32string_view text, const TextLayoutParams& params);

  // Line height and ascent for an em size.
  float LineHeight(float size) const;
  float Ascent(float size) const;

  GlyphAtlas& Atlas() { return atlas_; }
  // Changes whenever the atlas was wiped to make room; layouts made before
  // then point at glyphs that are gone.
  uint32_t AtlasGeneration() const { return generation_; }
  // Distance-field value (0..1) of the outline; smaller values lie outside.
  float SdfEdge() const { return 0.5f; }
  // How far the field falls per pixel at the glyph size (in 0..1 units).
  float SdfUnitsPerPixel() const;
  // An outline width given as a fraction of the em size, in field units,
  // capped at what the field's padding can show.
  float SdfOutlineWidth(float emFraction) const;
  int GlyphSize() const { return def_.glyphSize; }

 private:
  struct Face;
  GlyphInfo Rasterize(char32_t cp);
  TextLayout LayoutOnce(std::u32string_view text, const TextLayoutParams& params);
  int FontFor(char32_t cp) const;

  FontSetDef def_;
  Log& log_;
  std::vector<std::unique_ptr<Face>> faces_;
  GlyphAtlas atlas_;
  std::unordered_map<char32_t, GlyphInfo> glyphs_;
  uint32_t generation_ = 0;
  bool warnedFull_ = false;
};

}  // namespace engine
