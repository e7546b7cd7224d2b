#pragma once
// The draw list: what the renderer draws of the widget trees, in order.
//
// Each call lays the canvases out, then yields one item per visible Image or
// Text, back to front: world-space canvases, then screen-space-camera
// canvases, then overlays, each kind by ascending sortOrder, each tree parent
// first and children in sibling order. A UiModelView yields a ModelView item
// at its place in that order.
//
// This header needs none of the widget headers, so a renderer can read the
// list beside its own types.
// Fully transparent items and empty texts are left out. The strings are views
// into the widgets: draw the list before changing them.
#include <array>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/image_fill.h"
#include "engine/ui/screen_rect.h"
#include "engine/ui/text_anchor.h"

namespace engine {

class Canvas;
class Engine;
class GameObject;
class Graphic;

enum class UiSpace {
  Screen,  // rect, clip and sizes in screen pixels
  World,   // corners and sizes in world units; rect and clip unused
};

struct UiDrawItem {
  // ModelView: a UiModelView; the renderer draws the models under `object`
  // inside rect (screen space only).
  enum class Kind { Image, Text, ModelView };
  Kind kind = Kind::Image;
  UiSpace space = UiSpace::Screen;
  const Graphic* graphic = nullptr;
  const GameObject* object = nullptr;
  const Canvas* canvas = nullptr;  // its root canvas: render mode, camera, plane distance
  int sortOrder = 0;               // of the canvas

  // Screen: the bounds in pixels, top-left origin. A rotated widget gives its
  // bounding box here; corners has the exact shape.
  ScreenRect rect;
  // Top-left, top-right, bottom-right, bottom-left. Screen: pixels (x, y down,
  // 0); World: world positions.
  std::array<glm::vec3, 4> corners{};
  float scale = 1.0f;  // pixels (or world units) per canvas unit

  glm::vec4 color{1.0f};  // tint and CanvasGroup alpha applied

  // Image.
  std::string_view sprite;
  ImageFillMethod fillMethod = ImageFillMethod::None;
  int fillOrigin = 0;
  float fillAmount = 1.0f;  // clamped to 0..1
  bool fillClockwise = true;
  float cornerRadius = 0.0f;  // scaled
  float borderWidth = 0.0f;   // scaled

  // Text.
  std::string_view text;
  float fontSize = 0.0f;  // scaled
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  float lineSpacing = 1.0f;
  glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  float outlineWidth = 0.0f;  // fraction of the font size

  // Screen: when clipped, draw only inside clip (the RectMasks above).
  bool clipped = false;
  ScreenRect clip;
};

// Clears `out` and fills it.
void CollectUiDrawItems(Engine& engine, std::vector<UiDrawItem>& out);
std::vector<UiDrawItem> CollectUiDrawItems(Engine& engine);

}  // namespace engine
