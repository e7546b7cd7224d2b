/*
 * Flips a stored flag on click and shows or hides the check mark through its driven alpha.
 */
#include "engine/ui/toggle.h"

#include "engine/core/game_object.h"  // Ref fields
#include "engine/ui/graphic.h"

namespace engine {

void Toggle::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v("isOn", isOn_);
  v("graphic", graphic);
}

void Toggle::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  // Visuals are refreshed before the listeners run, so they find both the flag and the check mark
  // already up to date.
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  RefreshVisuals();
}

void Toggle::RefreshVisuals() {
  Selectable::RefreshVisuals();
  if (Graphic* check = graphic.Get()) check->SetDrivenAlpha(isOn_ ? 1.0f : 0.0f);
}

}  // namespace engine
