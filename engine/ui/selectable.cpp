/*
 * Tracks the press state of a widget and turns it, together with interactability, into a tint on
 * the target graphic. The pointer handlers and OnDisable change pressed_ and then call the virtual
 * RefreshVisuals, so a derived widget's own visuals are refreshed too.
 */
#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace engine {

void ColorBlock::Fields(FieldVisitor& v) {
  v("normalColor", normalColor);
  v("pressedColor", pressedColor);
  v("disabledColor", disabledColor);
}

std::span<const std::string_view> EnumNames(Selectable::Transition) {
  static constexpr std::string_view names[] = {"None", "ColorTint"};
  return names;
}

void Selectable::Fields(FieldVisitor& v) {
  v("interactable", interactable);
  v("transition", transition);
  v("targetGraphic", targetGraphic);
  v("colors", colors);
}

bool Selectable::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && GroupStateOf(Owner()).interactable;
}

void Selectable::OnPointerDown(const PointerEvent&) {
  // A press that lands while the widget is not interactable is not remembered, so enabling it
  // under a held pointer does not show it pressed.
  pressed_ = IsInteractable();
  RefreshVisuals();
}

void Selectable::OnPointerUp(const PointerEvent&) {
  pressed_ = false;
  RefreshVisuals();
}

void Selectable::OnDisable() {
  pressed_ = false;
  RefreshVisuals();
}

Graphic* Selectable::TargetGraphic() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::RefreshVisuals() {
  Graphic* g = TargetGraphic();
  if (!g) return;
  if (transition == Transition::None) {
    // Resets to white, so a tint left from ColorTint does not linger after the transition is
    // switched off.
    g->SetTintColor(glm::vec4(1.0f));
    return;
  }
  if (!IsInteractable())
    g->SetTintColor(colors.disabledColor);
  else
    g->SetTintColor(pressed_ ? colors.pressedColor : colors.normalColor);
}

}  // namespace engine
