/*
 * Turns a canvas's settings into the number of pixels a canvas unit covers, and tells whether the
 * canvas is a root. EffectiveScale picks the rule by render and scale mode, feeding ScreenSize
 * into CanvasScaleFor when the scale follows the screen. Unusable scales fall back to 1 when
 * queried, leaving the stored fields unchanged.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"

namespace engine {

std::span<const std::string_view> EnumNames(Canvas::RenderMode) {
  // Static storage keeps the returned span valid after the call; the names follow the enumerators'
  // order.
  static constexpr std::string_view names[] = {"ScreenSpaceOverlay", "ScreenSpaceCamera",
                                               "WorldSpace"};
  return names;
}

std::span<const std::string_view> EnumNames(Canvas::ScaleMode) {
  static constexpr std::string_view names[] = {"ConstantPixelSize", "ScaleWithScreenSize"};
  return names;
}

void Canvas::Fields(FieldVisitor& v) {
  v("renderMode", renderMode);
  v("sortOrder", sortOrder);
  v("scaleMode", scaleMode);
  v("referenceResolution", referenceResolution);
  v("matchWidthOrHeight", matchWidthOrHeight);
  v("scaleFactor", scaleFactor);
  v("worldCamera", worldCamera);
  v("planeDistance", planeDistance);
}

void Canvas::OnCreate() {
  if (!GetComponent<RectTransform>())
    GetEngine().GetLog().Warningf("ui: canvas '{}' has no RectTransform; nothing under it is drawn",
                                  Owner().Name());
  // The negated test also catches NaN, which a plain <= 0 would let through.
  if (scaleMode == ScaleMode::ConstantPixelSize && !(scaleFactor > 0.0f))
    GetEngine().GetLog().Warningf("ui: canvas '{}' has scaleFactor {}; using 1", Owner().Name(),
                                  scaleFactor);
}

// The walk starts at the parent, so this canvas's own enabled state plays no part.
bool Canvas::IsRootCanvas() const {
  for (const GameObject* o = Owner().Parent(); o; o = o->Parent()) {
    const Canvas* c = o->GetComponent<Canvas>();
    if (c && c->Enabled()) return false;
  }
  return true;
}

glm::vec2 Canvas::ScreenSize() const {
  if (const auto* ui = GetEngine().GetModule<UiEventSystem>()) return ui->ScreenSize();
  return glm::max(referenceResolution, glm::vec2(1.0f));
}

float CanvasScaleFor(glm::vec2 screenSize, glm::vec2 referenceResolution,
                     float matchWidthOrHeight) {
  glm::vec2 ref = glm::max(referenceResolution, glm::vec2(1.0f));
  // Blending in log2 makes doubling and halving cancel out: ratios 2 and 0.5 at match 0.5 give 2^0
  // = 1, where a plain average gives 1.25.
  float wx = std::log2(std::max(screenSize.x, 1.0f) / ref.x);
  float wy = std::log2(std::max(screenSize.y, 1.0f) / ref.y);
  float t = matchWidthOrHeight >= 0.0f ? std::min(matchWidthOrHeight, 1.0f) : 0.0f;  // NaN: 0
  float scale = std::exp2(wx + (wy - wx) * t);
  // Size() divides by the scale, so zero, infinity and NaN must not get out.
  return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
}

float Canvas::EffectiveScale() const {
  if (!IsScreenSpace()) return 1.0f;
  if (scaleMode == ScaleMode::ConstantPixelSize)
    return scaleFactor > 0.0f && std::isfinite(scaleFactor) ? scaleFactor : 1.0f;
  return CanvasScaleFor(ScreenSize(), referenceResolution, matchWidthOrHeight);
}

}  // namespace engine
