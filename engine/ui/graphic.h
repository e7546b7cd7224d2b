#pragma once
// Graphic: what Image and Text share: a colour, and whether the pointer can
// hit the widget. It needs a RectTransform on the same object to be drawn.
//
// Its drawn colour is color x the tint its Selectable drives (pressed,
// disabled) x the alpha a Toggle drives (its check mark), with the alpha of
// the CanvasGroups above multiplied in.
#include <glm/vec4.hpp>

#include "engine/core/component.h"

namespace engine {

class RectTransform;

class Graphic : public Component {
 public:
  glm::vec4 color{1.0f};
  bool raycastTarget = true;

  void Fields(FieldVisitor& v) override;
  void OnCreate() override;

  RectTransform* GetRectTransform() const;

  // Driven by widgets, not authored.
  glm::vec4 TintColor() const { return tint_; }
  void SetTintColor(glm::vec4 tint) { tint_ = tint; }
  float DrivenAlpha() const { return drivenAlpha_; }
  void SetDrivenAlpha(float alpha) { drivenAlpha_ = alpha; }
  // color x tint x driven alpha, without the groups.
  glm::vec4 DrawColor() const;

 private:
  glm::vec4 tint_{1.0f};
  float drivenAlpha_ = 1.0f;
};

}  // namespace engine
