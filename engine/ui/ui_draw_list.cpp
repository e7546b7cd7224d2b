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

void AddItems(const ui_detail::NodeState& node, std::vector<UiDrawItem>& out) {
  if (!node.rect) return;
  glm::vec2 size = node.rect->LaidOutSize();
  auto corners = ui_detail::WorldCorners(node.world, -node.rect->pivot * size, size);
  bool screen = node.canvas->IsScreenSpace();
  float scale = glm::length(glm::vec3(node.world[1]));

  for (Graphic* g : node.object->GetComponents<Graphic>()) {
    if (!g->Enabled()) continue;
    glm::vec4 color = g->DrawColor();
    color.a *= node.group.alpha;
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
      if (text->text.empty() || !(text->fontSize > 0.0f)) continue;
      item.kind = UiDrawItem::Kind::Text;
      item.text = text->text;
      item.fontSize = text->fontSize * scale;
      item.alignment = text->alignment;
      item.wrap = text->wrap;
      item.lineSpacing = text->lineSpacing;
      item.outlineColor = text->outlineColor;
      item.outlineColor.a *= node.group.alpha * g->DrivenAlpha() * g->TintColor().a;
      item.outlineWidth = std::max(text->outlineWidth, 0.0f);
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
  if (auto* ui = engine.GetModule<UiEventSystem>())
    ui->RefreshIfStale();  // the frame's refresh, unless something changed since
  else
    ui_detail::RefreshAll(engine);
  for (Canvas* canvas : ui_detail::RootCanvases(engine))
    ui_detail::Walk(*canvas, [&out](const ui_detail::NodeState& node) { AddItems(node, out); });
}

std::vector<UiDrawItem> CollectUiDrawItems(Engine& engine) {
  std::vector<UiDrawItem> out;
  CollectUiDrawItems(engine, out);
  return out;
}

}  // namespace engine
