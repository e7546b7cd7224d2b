#pragma once
// Canvas: the root of a widget tree, scaled from a reference resolution to
// the screen.
//
// A root canvas (one with no enabled Canvas above it) on the screen drives
// its own RectTransform: it covers the whole screen, its size in canvas units
// is the screen size divided by the scale, and its world position puts its
// bottom-left at the world origin (world units are screen pixels, y up).
// With ScaleWithScreenSize the scale is
//   2 ^ lerp(log2(screenW / refW), log2(screenH / refH), matchWidthOrHeight)
// so 0 keeps the reference width across the screen, 1 the reference height.
// Overlay canvases lie over screen-space-camera canvases; within each kind
// they are drawn by ascending sortOrder (then in the order they are found),
// and the pointer reaches the top one first. A Canvas below another canvas
// lays out as a plain element of its parent canvas.
//
// ScreenSpaceCamera lays out and takes the pointer like the overlay;
// worldCamera and planeDistance are kept for the renderer (the screen sits
// planeDistance in front of that camera, so 3D models can stand over it). A WorldSpace canvas is
// placed by its own Transform and sized by its sizeDelta; it is drawn in the 3D world and takes no
// pointer events.
#include <span>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {

class Canvas : public Component {
 public:
  enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortOrder = 0;
  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;  // 0 width .. 1 height
  float scaleFactor = 1.0f;         // ConstantPixelSize only
  Ref<GameObject> worldCamera;      // ScreenSpaceCamera only
  float planeDistance = 100.0f;     // ScreenSpaceCamera only

  void Fields(FieldVisitor& v) override;
  void OnCreate() override;

  bool IsScreenSpace() const { return renderMode != RenderMode::WorldSpace; }
  // No enabled Canvas on any parent.
  bool IsRootCanvas() const;
  // The screen in pixels: the UiEventSystem's, else the reference resolution.
  glm::vec2 ScreenSize() const;
  // Pixels per canvas unit (1 for world-space canvases).
  float EffectiveScale() const;
  // The screen in canvas units.
  glm::vec2 Size() const { return ScreenSize() / EffectiveScale(); }
};

std::span<const std::string_view> EnumNames(Canvas::RenderMode);
std::span<const std::string_view> EnumNames(Canvas::ScaleMode);

// Pixels per canvas unit for a screen, with the rule above.
float CanvasScaleFor(glm::vec2 screenSize, glm::vec2 referenceResolution, float matchWidthOrHeight);

}  // namespace engine
