/*
 * Combines a widget's colour factors and warns at creation when the RectTransform is missing.
 */
#include "engine/ui/graphic.h"

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Graphic::Fields(FieldVisitor& v) {
  v("color", color);
  v("raycastTarget", raycastTarget);
}

void Graphic::OnCreate() {
  if (!GetRectTransform())
    GetEngine().GetLog().Warningf("ui: '{}' has a {} but no RectTransform; it is not drawn",
                                  Owner().Name(), TypeName());
}

RectTransform* Graphic::GetRectTransform() const {
  return GetComponent<RectTransform>();
}

glm::vec4 Graphic::DrawColor() const {
  // The tint scales all four channels, drivenAlpha_ alpha alone: alphas 0.8, 0.5 and 0.5 give 0.2.
  glm::vec4 c = color * tint_;
  c.a *= drivenAlpha_;
  return c;
}

}  // namespace engine
