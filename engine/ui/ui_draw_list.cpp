/*
 * Flattens the widget tree into draw items, in the order the tree walk meets the graphics.
 * CollectUiDrawItems first sees that the layout is current, then walks each root canvas; AddItems
 * relies on that, reading the laid-out size and world matrix without laying out again. Group alpha
 * and scale are worked into each item, and items on screen canvases also get their corners and
 * bounds in screen pixels. Texts pass through GrowAboutAnchor when the text scale is not 1.
 */
#include "engine/ui/ui_draw_list.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_model_view.h"
#include "engine/ui/ui_walk.h"

namespace engine {

namespace {

float Clamp01(float v) {
  return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
}  // NaN reads as 0

// A larger text gets a box as much larger, grown about the point its
// alignment holds still (a left-aligned label grows to the right), so it
// breaks its lines where the authored size does. On the screen the box stays
// within the screen's width: a line too long for it wraps there instead.
void GrowAboutAnchor(UiDrawItem& item, float scale, float screenWidth) {
  // The held point as fractions of the box from its top-left. MiddleLeft gives (0, 0.5): at scale
  // 1.5 a box 100 by 40 at (10, 20) becomes 150 by 60 at (10, 10).
  const glm::vec2 f{0.5f * static_cast<float>(AnchorColumn(item.alignment)),
                    0.5f * static_cast<float>(AnchorRow(item.alignment))};
  const glm::vec3 top = item.corners[0] + f.x * (item.corners[1] - item.corners[0]);
  const glm::vec3 held = top + f.y * (item.corners[3] - item.corners[0]);
  for (glm::vec3& c : item.corners) c = held + (c - held) * scale;
  const glm::vec2 at{item.rect.x + f.x * item.rect.width, item.rect.y + f.y * item.rect.height};
  item.rect.width *= scale;
  item.rect.height *= scale;
  item.rect.x = at.x - f.x * item.rect.width;
  item.rect.y = at.y - f.y * item.rect.height;
  if (item.space != UiSpace::Screen || !(screenWidth > 0.0f)) return;
  // On a screen 540 wide, a box from 400 to 600 keeps its left edge and shrinks to a width of 140.
  // Height is not limited.
  const float left = std::max(item.rect.x, 0.0f);
  const float right = std::min(item.rect.x + item.rect.width, screenWidth);
  if (left == item.rect.x && right == item.rect.x + item.rect.width) return;
  item.rect.x = left;
  item.rect.width = std::max(right - left, 0.0f);
  // Moved with the rect, so an unrotated box still reads as axis-aligned.
  const float dx0 = left - item.corners[0].x;
  const float dx1 = right - item.corners[1].x;
  item.corners[0].x += dx0;
  item.corners[3].x += dx0;
  item.corners[1].x += dx1;
  item.corners[2].x += dx1;
}

void AddItems(const ui_detail::NodeState& node, float textScale, float screenWidth,
              std::vector<UiDrawItem>& out) {
  if (!node.rect) return;
  glm::vec2 size = node.rect->LaidOutSize();
  auto corners = ui_detail::WorldCorners(node.world, -node.rect->pivot * size, size);
  bool screen = node.canvas->IsScreenSpace();
  // Length of the matrix's y axis, which rotation leaves unchanged; it turns canvas units into
  // world units, or pixels on a screen canvas.
  float scale = glm::length(glm::vec3(node.world[1]));

  for (Graphic* g : node.object->GetComponents<Graphic>()) {
    if (!g->Enabled()) continue;
    glm::vec4 color = g->DrawColor();
    color.a *= node.group.alpha;
    // Written as a negated test so that a NaN alpha is skipped as well. A text whose own colour is
    // fully transparent drops out here together with its outline.
    if (!(color.a > 0.0f)) continue;

    UiDrawItem item;
    item.graphic = g;
    item.object = node.object;
    item.canvas = node.canvas;
    item.sortOrder = node.canvas->sortOrder;
    item.space = screen ? UiSpace::Screen : UiSpace::World;
    item.scale = scale;
    item.color = color;
    item.corners = corners;
    if (screen) {
      // Bounds are taken from the world corners in `corners`, which stay untouched for the next
      // graphic on this object; only the item's copy is turned into pixels.
      item.rect = ui_detail::ScreenBounds(corners, node.screenHeight);
      for (glm::vec3& c : item.corners)
        c = glm::vec3(ui_detail::WorldToScreen(c, node.screenHeight), 0.0f);
      item.clipped = node.clipped;
      item.clip = node.clip;
    }

    if (auto* image = dynamic_cast<Image*>(g)) {
      item.kind = UiDrawItem::Kind::Image;
      item.sprite = image->sprite;
      item.fillMethod = image->fillMethod;
      item.fillOrigin = image->fillOrigin;
      item.fillAmount = Clamp01(image->fillAmount);
      item.fillClockwise = image->fillClockwise;
      item.cornerRadius = std::max(image->cornerRadius, 0.0f) * scale;
      item.borderWidth = std::max(image->borderWidth, 0.0f) * scale;
    } else if (auto* text = dynamic_cast<Text*>(g)) {
      // Nothing would show for an empty text or a font size of 0, below 0 or NaN, so no item is
      // made.
      if (text->text.empty() || !(text->fontSize > 0.0f)) continue;
      item.kind = UiDrawItem::Kind::Text;
      item.text = text->text;
      item.fontSize = text->fontSize * scale * textScale;
      item.alignment = text->alignment;
      item.wrap = text->wrap;
      item.lineSpacing = text->lineSpacing;
      item.outlineColor = text->outlineColor;
      // The outline has a colour of its own, so the group, driven and tint alphas are multiplied
      // in here to make it fade along with the letters.
      item.outlineColor.a *= node.group.alpha * g->DrivenAlpha() * g->TintColor().a;
      item.outlineWidth = std::max(text->outlineWidth, 0.0f);
      // Comes after the alignment and rectangle are filled in, since both decide how the box
      // grows.
      if (textScale != 1.0f) GrowAboutAnchor(item, textScale, screenWidth);
    } else if (dynamic_cast<UiModelView*>(g)) {
      if (!screen) continue;  // models are framed in screen rectangles only
      item.kind = UiDrawItem::Kind::ModelView;
    } else {
      continue;  // a graphic kind the renderer does not know
    }
    out.push_back(item);
  }
}

}  // namespace

void CollectUiDrawItems(Engine& engine, std::vector<UiDrawItem>& out) {
  out.clear();
  float textScale = 1.0f;
  float screenWidth = 0.0f;
  if (auto* ui = engine.GetModule<UiEventSystem>()) {
    ui->RefreshIfStale();  // the frame's refresh, unless something changed since
    textScale = ui->TextScale();
    screenWidth = ui->ScreenSize().x;
  } else {
    // Without the module the text scale stays 1, so GrowAboutAnchor is not called and the screen
    // width of 0 goes unused.
    ui_detail::RefreshAll(engine);
  }
  for (Canvas* canvas : ui_detail::RootCanvases(engine))
    ui_detail::Walk(*canvas, [&out, textScale, screenWidth](const ui_detail::NodeState& node) {
      AddItems(node, textScale, screenWidth, out);
    });
}

std::vector<UiDrawItem> CollectUiDrawItems(Engine& engine) {
  std::vector<UiDrawItem> out;
  CollectUiDrawItems(engine, out);
  return out;
}

}  // namespace engine
