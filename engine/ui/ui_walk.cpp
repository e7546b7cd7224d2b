#include "engine/ui/ui_walk.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event_system.h"

namespace engine::ui_detail {

std::vector<Canvas*> FindRootCanvases(Engine& engine) {
  std::vector<Canvas*> roots;
  for (Canvas* c : engine.FindObjectsOfType<Canvas>())
    if (c->Enabled() && c->IsRootCanvas() && c->GetComponent<RectTransform>()) roots.push_back(c);
  return roots;
}

void SortRootCanvases(std::vector<Canvas*>& roots) {
  // World-space canvases are drawn with the scene, camera canvases in front
  // of their camera, overlays over everything.
  auto layer = [](const Canvas* c) {
    switch (c->renderMode) {
      case Canvas::RenderMode::WorldSpace:
        return 0;
      case Canvas::RenderMode::ScreenSpaceCamera:
        return 1;
      case Canvas::RenderMode::ScreenSpaceOverlay:
        return 2;
    }
    return 2;
  };
  std::stable_sort(roots.begin(), roots.end(), [&](const Canvas* a, const Canvas* b) {
    if (layer(a) != layer(b)) return layer(a) < layer(b);
    return a->sortOrder < b->sortOrder;
  });
}

std::vector<Canvas*> RootCanvases(Engine& engine) {
  if (auto* ui = engine.GetModule<UiEventSystem>()) return ui->RootCanvases();
  std::vector<Canvas*> roots = FindRootCanvases(engine);
  SortRootCanvases(roots);
  return roots;
}

namespace {

void VisitNode(GameObject& object, NodeState state, bool isRoot,
               const std::function<void(const NodeState&)>& visit) {
  if (!object.ActiveInHierarchy()) return;
  state.object = &object;
  state.rect = object.GetComponent<RectTransform>();
  if (state.rect) state.rect->LayoutFromParent();
  const Transform& t = object.GetTransform();
  state.world = isRoot ? t.LocalToWorld() : state.world * t.LocalMatrix();
  state.group.Apply(object);
  visit(state);

  if (state.rect && state.canvas->IsScreenSpace()) {
    auto* mask = object.GetComponent<RectMask>();
    if (mask && mask->Enabled()) {
      glm::vec2 size = state.rect->LaidOutSize();
      ScreenRect bounds = ScreenBounds(WorldCorners(state.world, -state.rect->pivot * size, size),
                                       state.screenHeight);
      state.clip = state.clipped ? IntersectRects(state.clip, bounds) : bounds;
      state.clipped = true;
    }
  }
  // By index: a visitor's hooks may add children; new ones are visited too.
  const auto& children = object.Children();
  for (std::size_t i = 0; i < children.size(); ++i) VisitNode(*children[i], state, false, visit);
}

}  // namespace

void Walk(Canvas& canvas, const std::function<void(const NodeState&)>& visit) {
  NodeState root;
  root.canvas = &canvas;
  root.screenHeight = canvas.ScreenSize().y;
  VisitNode(canvas.Owner(), root, true, visit);
}

namespace {

// The once-a-frame refresh: the same objects, in the same order, as Walk, but
// only what the layout and the widget visuals need (no world matrices, groups
// or clips, which nothing here reads), and no call through a std::function.
void RefreshNode(GameObject& object) {
  if (!object.ActiveInHierarchy()) return;
  if (auto* rect = object.GetComponent<RectTransform>()) rect->LayoutFromParent();
  // Most nodes hold no widget; the remembered lookup says so without a list.
  // The widgets are refreshed in component order, by index: a widget's hook
  // may add components.
  if (object.GetComponent<Selectable>()) {
    const auto& components = object.Components();
    const std::size_t count = components.size();
    for (std::size_t i = 0; i < count && i < components.size(); ++i) {
      Component* c = components[i].get();
      if (c->IsDestroyed()) continue;
      if (auto* s = dynamic_cast<Selectable*>(c)) s->RefreshVisuals();
    }
  }
  // By index: a widget's hooks may add children; new ones are refreshed too.
  const auto& children = object.Children();
  for (std::size_t i = 0; i < children.size(); ++i) RefreshNode(*children[i]);
}

}  // namespace

void RefreshAll(Engine& engine) {
  for (Canvas* canvas : RootCanvases(engine)) RefreshNode(canvas->Owner());
}

std::array<glm::vec3, 4> WorldCorners(const glm::mat4& world, glm::vec2 min, glm::vec2 size) {
  glm::vec2 max = min + size;
  auto at = [&](float x, float y) { return glm::vec3(world * glm::vec4(x, y, 0.0f, 1.0f)); };
  return {at(min.x, max.y), at(max.x, max.y), at(max.x, min.y), at(min.x, min.y)};
}

ScreenRect ScreenBounds(const std::array<glm::vec3, 4>& worldCorners, float screenHeight) {
  glm::vec2 lo(INFINITY), hi(-INFINITY);
  for (const glm::vec3& c : worldCorners) {
    glm::vec2 p = WorldToScreen(c, screenHeight);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool HitsLocalRect(const glm::mat4& world, glm::vec2 min, glm::vec2 size, glm::vec2 screenPoint,
                   float screenHeight) {
  // Solve world.xy = a * u + b * v + origin for the local point (u, v).
  glm::vec2 a(world[0]), b(world[1]), origin(world[3]);
  float det = a.x * b.y - b.x * a.y;
  if (!(std::abs(det) > 1e-12f)) return false;  // seen edge-on
  glm::vec2 d = glm::vec2(screenPoint.x, screenHeight - screenPoint.y) - origin;
  float u = (d.x * b.y - b.x * d.y) / det;
  float v = (a.x * d.y - d.x * a.y) / det;
  return u >= min.x && u <= min.x + size.x && v >= min.y && v <= min.y + size.y;
}

}  // namespace engine::ui_detail
