#include "engine/render/font.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

#include "engine/render/utf8.h"

namespace engine {

std::vector<std::string> DefaultFontPaths() {
  return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
          "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
}

struct FontSet::Face {
  std::string path;
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float scale = 1.0f;   // font units to pixels at the glyph size
  float ascent = 0.0f;  // pixels at the glyph size
  float descent = 0.0f;
  float lineGap = 0.0f;
};

namespace {

bool IsSpace(char32_t cp) {
  return cp == U' ' || cp == U'\t' || cp == 0x3000 || cp == 0xA0;
}

// Scripts written without spaces, where a line may break between any two
// characters.
bool BreaksAnywhere(char32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
         (cp >= 0x20000 && cp <= 0x2FFFF);
}

std::optional<std::vector<unsigned char>> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

FontSet::FontSet(const FontSetDef& def, Log& log) : def_(def), log_(log), atlas_(def.atlasSize) {
  std::vector<std::string> missing;
  for (const std::string& path : def.paths) {
    auto data = ReadFile(path);
    if (!data) {
      missing.push_back(path);
      continue;
    }
    auto face = std::make_unique<Face>();
    face->path = path;
    face->data = std::move(*data);
    int offset = stbtt_GetFontOffsetForIndex(face->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
      log_.Errorf("render: font file {} is not a TrueType font; skipping it", path);
      continue;
    }
    face->scale = stbtt_ScaleForMappingEmToPixels(&face->info, float(def.glyphSize));
    int ascent, descent, lineGap;
    stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &lineGap);
    face->ascent = float(ascent) * face->scale;
    face->descent = float(-descent) * face->scale;
    face->lineGap = float(lineGap) * face->scale;
    faces_.push_back(std::move(face));
  }
  for (const std::string& path : missing) {
    if (faces_.empty()) {
      log_.Errorf("render: font file {} not found", path);
    } else {
      log_.Errorf("render: font file {} not found; falling back to {}", path, faces_[0]->path);
    }
  }
  if (faces_.empty()) log_.Error("render: no font could be loaded; text will not be drawn");
}

FontSet::~FontSet() = default;

int FontSet::FontCount() const {
  return int(faces_.size());
}

bool FontSet::FontHasGlyph(int fontIndex, char32_t cp) const {
  if (fontIndex < 0 || fontIndex >= FontCount()) return false;
  return stbtt_FindGlyphIndex(&faces_[size_t(fontIndex)]->info, int(cp)) != 0;
}

int FontSet::FontFor(char32_t cp) const {
  for (int i = 0; i < FontCount(); ++i)
    if (FontHasGlyph(i, cp)) return i;
  return -1;
}

float FontSet::SdfUnitsPerPixel() const {
  return (128.0f / float(std::max(def_.sdfPadding, 1))) / 255.0f;
}

float FontSet::SdfOutlineWidth(float emFraction) const {
  float width = emFraction * float(def_.glyphSize) * SdfUnitsPerPixel();
  return std::clamp(width, 0.0f, 0.45f);
}

float FontSet::LineHeight(float size) const {
  if (faces_.empty()) return size * 1.2f;
  const Face& f = *faces_[0];
  return (f.ascent + f.descent + f.lineGap) * size / float(def_.glyphSize);
}

float FontSet::Ascent(float size) const {
  if (faces_.empty()) return size;
  return faces_[0]->ascent * size / float(def_.glyphSize);
}

GlyphInfo FontSet::Glyph(char32_t cp) {
  auto found = glyphs_.find(cp);
  if (found != glyphs_.end()) return found->second;
  return Rasterize(cp);
}

GlyphInfo FontSet::Rasterize(char32_t cp) {
  int font = FontFor(cp);
  if (font < 0) {
    // No font has it: show a stand-in (but never recurse on the stand-ins).
    if (cp != kReplacementCharacter && cp != U'?') {
      GlyphInfo standIn = Glyph(FontFor(kReplacementCharacter) >= 0 ? kReplacementCharacter : U'?');
      return glyphs_[cp] = standIn;
    }
    return glyphs_[cp] = GlyphInfo{};
  }
  Face& face = *faces_[size_t(font)];
  GlyphInfo info;
  info.font = font;
  info.glyphIndex = stbtt_FindGlyphIndex(&face.info, int(cp));
  int advance, bearing;
  stbtt_GetGlyphHMetrics(&face.info, info.glyphIndex, &advance, &bearing);
  info.advance = float(advance) * face.scale;
  if (!IsSpace(cp)) {
    int w = 0, h = 0, xoff = 0, yoff = 0;
    float distScale = 128.0f / float(std::max(def_.sdfPadding, 1));
    unsigned char* sdf = stbtt_GetGlyphSDF(&face.info, face.scale, info.glyphIndex, def_.sdfPadding,
                                           128, distScale, &w, &h, &xoff, &yoff);
    if (sdf != nullptr && w > 0 && h > 0) {
      auto rect = atlas_.Add(sdf, w, h, w);
      if (!rect) {
        // Full: start a fresh atlas. Text laid out earlier must be laid out
        // again, which Layout does by watching the generation.
        if (!warnedFull_) {
          log_.Warningf("render: glyph atlas {}x{} is full; clearing it", atlas_.Size(),
                        atlas_.Size());
          warnedFull_ = true;
        }
        glyphs_.clear();
        atlas_.Clear();
        ++generation_;
        rect = atlas_.Add(sdf, w, h, w);
      }
      if (rect) {
        float inv = 1.0f / float(atlas_.Size());
        info.offset = {float(xoff), float(yoff)};
        info.size = {float(w), float(h)};
        info.uvMin = glm::vec2(float(rect->x), float(rect->y)) * inv;
        info.uvMax = glm::vec2(float(rect->x + w), float(rect->y + h)) * inv;
      }
    }
    if (sdf != nullptr) stbtt_FreeSDF(sdf, nullptr);
  }
  return glyphs_[cp] = info;
}

TextLayout FontSet::Layout(std::string_view utf8, const TextLayoutParams& params) {
  return Layout(DecodeUtf8(utf8), params);
}

namespace {

// A run that stays on one line: a word, one space, or one character of a
// script that breaks anywhere.
struct Token {
  size_t begin;
  size_t end;
  bool space;
};

std::vector<Token> Tokenize(std::u32string_view text) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = text[i];
    if (IsSpace(cp) || BreaksAnywhere(cp)) {
      tokens.push_back({i, i + 1, IsSpace(cp)});
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && !IsSpace(text[j]) && !BreaksAnywhere(text[j])) ++j;
    tokens.push_back({i, j, false});
    i = j;
  }
  return tokens;
}

}  // namespace

TextLayout FontSet::Layout(std::u32string_view text, const TextLayoutParams& params) {
  uint32_t generation = generation_;
  TextLayout layout = LayoutOnce(text, params);
  // The atlas was wiped while laying out: glyphs placed early are gone. Once
  // more, now that this text's glyphs went into the fresh atlas.
  if (generation_ != generation) layout = LayoutOnce(text, params);
  return layout;
}

TextLayout FontSet::LayoutOnce(std::u32string_view text, const TextLayoutParams& params) {
  TextLayout layout;
  if (faces_.empty() || text.empty()) return layout;
  const float scale = params.size / float(def_.glyphSize);
  const float lineStep = LineHeight(params.size) * params.lineSpacing;
  const float ascent = Ascent(params.size);

  // Each placed glyph: its character, its pen x on the line.
  struct Placed {
    char32_t cp;
    float x;
  };
  struct Line {
    std::vector<Placed> glyphs;
    float width = 0.0f;
  };
  std::vector<Line> lines;

  auto advanceOf = [&](char32_t cp, char32_t previous) {
    GlyphInfo g = Glyph(cp);
    float kern = 0.0f;
    if (previous != 0) {
      GlyphInfo p = Glyph(previous);
      if (p.font == g.font && g.font >= 0) {
        const Face& face = *faces_[size_t(g.font)];
        kern =
            float(stbtt_GetGlyphKernAdvance(&face.info, p.glyphIndex, g.glyphIndex)) * face.scale;
      }
    }
    return (g.advance + kern) * scale;
  };

  size_t paragraphStart = 0;
  while (paragraphStart <= text.size()) {
    size_t paragraphEnd = text.find(U'\n', paragraphStart);
    if (paragraphEnd == std::u32string_view::npos) paragraphEnd = text.size();
    std::u32string_view paragraph = text.substr(paragraphStart, paragraphEnd - paragraphStart);
    if (!paragraph.empty() && paragraph.back() == U'\r') paragraph.remove_suffix(1);

    Line line;
    float pen = 0.0f;
    float inkWidth = 0.0f;  // width without trailing spaces
    bool wrappedLine = false;
    auto finishLine = [&](bool wrapping) {
      line.width = inkWidth;
      while (!line.glyphs.empty() && IsSpace(line.glyphs.back().cp)) line.glyphs.pop_back();
      lines.push_back(std::move(line));
      line = Line{};
      pen = inkWidth = 0.0f;
      wrappedLine = wrapping;
    };
    for (const Token& token : Tokenize(paragraph)) {
      if (token.space && line.glyphs.empty() && wrappedLine) continue;  // no indent after a wrap
      float tokenWidth = 0.0f;
      for (size_t k = token.begin; k < token.end; ++k)
        tokenWidth += advanceOf(paragraph[k], k > token.begin ? paragraph[k - 1] : 0);
      bool wraps = params.maxWidth > 0.0f && !token.space && !line.glyphs.empty() &&
                   pen + tokenWidth > params.maxWidth + 1e-3f;
      if (wraps) finishLine(true);
      for (size_t k = token.begin; k < token.end; ++k) {
        char32_t previous = k > token.begin ? paragraph[k - 1] : 0;
        float advance = advanceOf(paragraph[k], previous);
        // A word longer than the whole line breaks between its letters.
        if (params.maxWidth > 0.0f && !token.space && !line.glyphs.empty() &&
            pen + advance > params.maxWidth + 1e-3f) {
          finishLine(true);
          advance = advanceOf(paragraph[k], 0);
        }
        line.glyphs.push_back({paragraph[k], pen});
        pen += advance;
        if (!token.space) inkWidth = pen;
      }
    }
    finishLine(false);
    paragraphStart = paragraphEnd + 1;
  }

  float blockWidth = params.maxWidth;
  if (blockWidth <= 0.0f)
    for (const Line& l : lines) blockWidth = std::max(blockWidth, l.width);
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    float shift = 0.0f;
    if (params.align == TextAlign::Center) shift = (blockWidth - l.width) * 0.5f;
    if (params.align == TextAlign::Right) shift = blockWidth - l.width;
    float baseline = ascent + float(i) * lineStep;
    for (const Placed& p : l.glyphs) {
      GlyphInfo g = Glyph(p.cp);
      if (g.size.x <= 0.0f) continue;
      GlyphQuad quad;
      quad.min = glm::vec2(shift + p.x, baseline) + g.offset * scale;
      quad.max = quad.min + g.size * scale;
      quad.uvMin = g.uvMin;
      quad.uvMax = g.uvMax;
      layout.quads.push_back(quad);
    }
  }
  layout.lineCount = int(lines.size());
  layout.size = {blockWidth, lines.empty()
                                 ? 0.0f
                                 : float(lines.size() - 1) * lineStep + LineHeight(params.size)};
  return layout;
}

}  // namespace engine
