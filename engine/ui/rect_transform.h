#pragma once
// RectTransform: the rectangle of a widget, laid out inside its parent's.
//
// The anchors pick a box in the parent's rectangle (fractions 0..1 from its
// bottom-left; anchorMin == anchorMax is a point, 0..1 stretches); the
// rectangle is that box grown by sizeDelta, and its pivot (a fraction of the
// rectangle) sits at the anchors' pivot point plus anchoredPosition. Units
// are canvas units (reference pixels), y up, like the object's Transform.
//
// The GameObject's Transform stays the truth for where things are: the
// layout writes the pivot's place into Transform's local position (x, y; z is
// left alone), and a move made through the Transform (a tween, SetPosition)
// is read back as a new anchoredPosition. So world positions of widgets work:
// on a screen canvas the world is the screen in pixels, origin bottom-left,
// y up. An element whose parent has no RectTransform is not positioned by the
// layout: its anchoredPosition reads as its local position.
//
// Layout is computed on creation, on demand (every query here lays out the
// chain above it) and for every canvas once a frame by the UiEventSystem, so
// a parent resized by a new screen size carries its stretched children along.
// Transform world positions read between those times are as of the last
// layout; UiEventSystem::Refresh() brings every canvas up to date.
#include <array>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/ui/screen_rect.h"

namespace engine {

class Canvas;

class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 sizeDelta{100.0f};

  void Fields(FieldVisitor& v) override;
  // Lays out at once, so a tree from a template has its world positions
  // before its first frame.
  void OnCreate() override;

  glm::vec2 AnchoredPosition() const;
  void SetAnchoredPosition(glm::vec2 position);
  // x, y: the anchored position; z: the Transform's local z.
  glm::vec3 AnchoredPosition3D() const;
  void SetAnchoredPosition3D(glm::vec3 position);
  // Edges relative to the anchor box: bottom-left and top-right corners.
  glm::vec2 OffsetMin() const;
  glm::vec2 OffsetMax() const;
  void SetOffsetMin(glm::vec2 offset);
  void SetOffsetMax(glm::vec2 offset);

  // The laid-out rectangle in its own units: size, and corner relative to the pivot.
  glm::vec2 Size();
  glm::vec2 LocalRectMin();
  // As of the last layout, without laying out again (the tree walk uses it).
  glm::vec2 LaidOutSize() const { return size_; }
  // Corners in world space: bottom-left, top-left, top-right, bottom-right.
  std::array<glm::vec3, 4> WorldCorners();
  // Screen pixels (top-left origin) of the rectangle's bounds, rotation included.
  ScreenRect GetScreenRect();
  // Whether a screen point falls inside the (possibly rotated) rectangle.
  bool ContainsScreenPoint(glm::vec2 screenPoint);

  // Lays out the parent chain from the root canvas down to this rectangle.
  void UpdateLayout();
  // One layout step, the parent being laid out already (the tree walk uses it).
  void LayoutFromParent();

  // The root canvas above (or on) this element; nullptr when there is none.
  Canvas* RootCanvas() const;

 private:
  void FoldExternalMove();
  void DriveAsCanvasRoot(Canvas& canvas);
  glm::vec2 LocalXY() const;
  void WriteLocalXY(glm::vec2 xy);

  glm::vec2 anchoredPosition_{0.0f};
  glm::vec2 size_{100.0f};
  glm::vec2 anchorRef_{0.0f};    // pivot point of the anchors in the parent's local space
  glm::vec2 lastWritten_{0.0f};  // what the layout last wrote to localPosition
  bool laidOut_ = false;
};

}  // namespace engine
