#pragma once
// Button: invokes onClick when a pointer goes down and up on it while it is
// interactable (the release must land on the same button).
#include "engine/core/event_wrapper.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable {
 public:
  EventWrapper<> onClick;

  void OnPointerClick(const PointerEvent& e) override;
};

}  // namespace engine
