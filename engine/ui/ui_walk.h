#pragma once
// The tree walk the layout, the raycasts and the draw list share (internal).
#include <array>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/canvas_group.h"
#include "engine/ui/screen_rect.h"

namespace engine {

class Canvas;
class Engine;
class GameObject;
class RectTransform;

namespace ui_detail {

struct NodeState {
  GameObject* object = nullptr;
  RectTransform* rect = nullptr;  // laid out already; nullptr when the object has none
  Canvas* canvas = nullptr;       // the root canvas
  glm::mat4 world{1.0f};          // local to world
  float screenHeight = 0.0f;
  GroupState group;
  bool clipped = false;
  ScreenRect clip;
};

// Enabled root canvases on active objects, in drawing order: world-space,
// then screen-space-camera, then overlay canvases, each by ascending
// sortOrder, ties in finding order. The UiEventSystem keeps the list found.
std::vector<Canvas*> RootCanvases(Engine& engine);
// The same, unsorted, searched for now; and the drawing-order sort.
std::vector<Canvas*> FindRootCanvases(Engine& engine);
void SortRootCanvases(std::vector<Canvas*>& roots);

// Lays out and visits every active object of the canvas's tree, parent first,
// children in sibling order.
void Walk(Canvas& canvas, const std::function<void(const NodeState&)>& visit);

// Layout and widget visuals of every canvas.
void RefreshAll(Engine& engine);

// The corners of a local rectangle: top-left, top-right, bottom-right, bottom-left.
std::array<glm::vec3, 4> WorldCorners(const glm::mat4& world, glm::vec2 min, glm::vec2 size);
// World (pixels, y up) to screen (pixels, y down) and back.
inline glm::vec2 WorldToScreen(glm::vec3 world, float screenHeight) {
  return {world.x, screenHeight - world.y};
}
ScreenRect ScreenBounds(const std::array<glm::vec3, 4>& worldCorners, float screenHeight);
// Whether the screen point, seen straight along the view, falls in the local rectangle.
bool HitsLocalRect(const glm::mat4& world, glm::vec2 min, glm::vec2 size, glm::vec2 screenPoint,
                   float screenHeight);

}  // namespace ui_detail
}  // namespace engine
