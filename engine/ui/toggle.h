#pragma once
// Toggle: an on/off switch. A click flips isOn and invokes onValueChanged
// with the new value; the check mark graphic is shown only while on.
#include "engine/core/event_wrapper.h"
#include "engine/ui/selectable.h"

namespace engine {

class Toggle : public Selectable {
 public:
  Ref<Graphic> graphic;  // the check mark
  EventWrapper<bool> onValueChanged;

  void Fields(FieldVisitor& v) override;
  void OnPointerClick(const PointerEvent& e) override;
  void RefreshVisuals() override;

  bool IsOn() const { return isOn_; }
  // Invokes onValueChanged only when the value changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

 private:
  bool isOn_ = false;
};

}  // namespace engine
