// The screen-space part of a frame: rectangles, sprites, fills, shapes and
// text, drawn in submission order. Consecutive items with the same sprite and
// clip share one draw call; text never breaks a batch, since the glyph atlas
// has its own texture unit.
#include <algorithm>
#include <cmath>

#include "engine/render/renderer_impl.h"

namespace engine {

void Renderer::Impl::AddUiTriangles(const std::vector<UiVertex>& vertices, uint32_t texture) {
  if (vertices.empty()) return;
  std::optional<PixelRect> clip;
  if (!clipStack.empty()) {
    clip = clipStack.back();
    if (clip->width <= 0 || clip->height <= 0) return;  // clipped away entirely
  }
  auto sameClip = [&](const std::optional<PixelRect>& a) {
    if (a.has_value() != clip.has_value()) return false;
    return !a || (a->x == clip->x && a->y == clip->y && a->width == clip->width &&
                  a->height == clip->height);
  };
  bool extend = !uiBatches.empty() && uiBatches.back().modelView < 0 &&
                uiBatches.back().texture == texture && sameClip(uiBatches.back().clip);
  if (!extend) uiBatches.push_back({texture, clip, uiVertices.size(), 0});
  uiVertices.insert(uiVertices.end(), vertices.begin(), vertices.end());
  uiBatches.back().count += vertices.size();
}

namespace {

// A point of a quad from its own frame: (x, y) in 0..1, y down; bilinear, so
// any four corners work.
glm::vec2 QuadPoint(const UiCorners& c, float x, float y) {
  glm::vec2 top = c[0] + (c[1] - c[0]) * x;
  glm::vec2 bottom = c[3] + (c[2] - c[3]) * x;
  return top + (bottom - top) * y;
}

}  // namespace

void Renderer::Impl::AddUiQuad(const UiQuad& quad) {
  float s = uiScale;
  UiCorners corners;
  if (quad.corners) {
    for (size_t i = 0; i < 4; ++i) corners[i] = (*quad.corners)[i] * s;
  } else {
    glm::vec2 a(quad.rect.x * s, quad.rect.y * s);
    glm::vec2 b = a + glm::vec2(quad.rect.width, quad.rect.height) * s;
    corners = {a, glm::vec2(b.x, a.y), b, glm::vec2(a.x, b.y)};
  }
  // The shape's size is measured along its own edges (it may be rotated).
  glm::vec2 size(glm::length(corners[1] - corners[0]), glm::length(corners[3] - corners[0]));
  if (!(size.x > 0.0f && size.y > 0.0f) || quad.color.a <= 0.0f) return;
  glm::vec2 half = size * 0.5f;
  uint32_t texture = quad.sprite.value < textures.size() ? quad.sprite.value : 0;
  glm::vec4 aux(0.0f, std::max(quad.cornerRadius, 0.0f) * s, std::max(quad.borderWidth, 0.0f) * s,
                0.0f);
  std::vector<UiVertex> vertices;
  for (glm::vec2 p : FillTriangles(quad.fill)) {
    // Fill space has v up; the quad's frame and the sprite's uv have it down.
    float x = p.x, y = 1.0f - p.y;
    glm::vec2 position = QuadPoint(corners, x, y);
    glm::vec2 uv(quad.uv.x + (quad.uv.z - quad.uv.x) * x, quad.uv.y + (quad.uv.w - quad.uv.y) * y);
    glm::vec2 local = glm::vec2(x - 0.5f, y - 0.5f) * size;
    vertices.push_back({position, uv, quad.color, glm::vec4(local, half), aux});
  }
  AddUiTriangles(vertices, texture);
}

void Renderer::Impl::AddUiText(std::string_view utf8, const UiRect& rect, const TextStyle& style,
                               const UiCorners* corners) {
  if (utf8.empty() || style.size <= 0.0f || style.color.a <= 0.0f) return;
  TextLayoutParams params;
  params.size = style.size;
  params.maxWidth = style.wrap ? std::max(rect.width, 0.0f) : 0.0f;
  params.align = style.align;
  params.lineSpacing = style.lineSpacing;
  TextLayout layout = fonts.Layout(utf8, params);
  if (layout.quads.empty()) return;

  glm::vec2 block(rect.x, rect.y);
  if (!style.wrap) {
    // The block is as wide as its widest line; place it in the rectangle.
    if (style.align == TextAlign::Center) block.x += (rect.width - layout.size.x) * 0.5f;
    if (style.align == TextAlign::Right) block.x += rect.width - layout.size.x;
  }
  if (style.verticalAlign == VerticalAlign::Middle) block.y += (rect.height - layout.size.y) * 0.5f;
  if (style.verticalAlign == VerticalAlign::Bottom) block.y += rect.height - layout.size.y;

  float s = uiScale;
  glm::vec4 aux(1.0f, 0.0f, fonts.SdfOutlineWidth(style.outlineWidth), 0.0f);
  std::vector<UiVertex> vertices;
  vertices.reserve(layout.quads.size() * 6);
  // In a quad, glyph corners are placed by their share of the quad's frame.
  auto place = [&](glm::vec2 canvas) {
    if (!corners) return canvas * s;
    glm::vec2 f = canvas / glm::max(glm::vec2(rect.width, rect.height), glm::vec2(1e-6f));
    return QuadPoint(*corners, f.x, f.y) * s;
  };
  for (const GlyphQuad& q : layout.quads) {
    glm::vec2 a = block + q.min, b = block + q.max;
    auto corner = [&](float x, float y, float u, float v) {
      vertices.push_back({place({x, y}), {u, v}, style.color, style.outlineColor, aux});
    };
    corner(a.x, a.y, q.uvMin.x, q.uvMin.y);
    corner(b.x, a.y, q.uvMax.x, q.uvMin.y);
    corner(b.x, b.y, q.uvMax.x, q.uvMax.y);
    corner(a.x, a.y, q.uvMin.x, q.uvMin.y);
    corner(b.x, b.y, q.uvMax.x, q.uvMax.y);
    corner(a.x, b.y, q.uvMin.x, q.uvMax.y);
  }
  // Text rides along with whatever sprite the batch already uses.
  uint32_t texture = uiBatches.empty() ? 0 : uiBatches.back().texture;
  AddUiTriangles(vertices, texture);
}

void Renderer::Impl::DrawUi() {
  if (uiVertices.empty() && uiModels.empty()) return;
  UploadAtlas();  // UI text may have brought new glyphs
  auto uiState = [this] {
    glViewport(0, 0, targetSize.x, targetSize.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    uiProgram.Use();
    uiProgram.Set("uScreen", glm::vec2(targetSize));
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, atlasTexture.Id());
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao.Id());
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer.Id());
  };
  uiState();
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVertices.size() * sizeof(UiVertex)), uiVertices.data(),
               GL_STREAM_DRAW);
  bool scissor = false;
  for (const UiBatch& batch : uiBatches) {
    if (batch.modelView >= 0) {
      // The models go between the widgets before and after them.
      DrawUiModel(uiModels[size_t(batch.modelView)]);
      glDisable(GL_SCISSOR_TEST);
      scissor = false;
      uiState();
      continue;
    }
    if (batch.clip) {
      if (!scissor) glEnable(GL_SCISSOR_TEST);
      scissor = true;
      // GL counts rows from the bottom.
      glScissor(batch.clip->x, targetSize.y - (batch.clip->y + batch.clip->height),
                batch.clip->width, batch.clip->height);
    } else if (scissor) {
      glDisable(GL_SCISSOR_TEST);
      scissor = false;
    }
    glBindTexture(GL_TEXTURE_2D, textures[batch.texture].Id());
    glDrawArrays(GL_TRIANGLES, GLsizei(batch.first), GLsizei(batch.count));
    CountDraw();
    ++stats.uiDrawCalls;
  }
  if (scissor) glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glBindVertexArray(0);
}

}  // namespace engine
