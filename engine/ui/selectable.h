#pragma once
// Selectable: what Button, Toggle and InputField share: an interactable flag,
// a target graphic tinted by state, and the press state.
//
// A selectable takes the press, release and click of the widgets below it
// that handle none themselves (a label on a button). It reacts only while
// IsInteractable(); a non-interactable one still stands in the pointer's way.
#include <span>
#include <string_view>

#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/ui/pointer_handler.h"

namespace engine {

class Graphic;

struct ColorBlock {
  glm::vec4 normalColor{1.0f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  void Fields(FieldVisitor& v);
};

class Selectable : public Component, public PointerHandler {
 public:
  enum class Transition { None, ColorTint };

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  Ref<Graphic> targetGraphic;  // empty: the Graphic on the same object
  ColorBlock colors;

  void Fields(FieldVisitor& v) override;

  // interactable, active and enabled, and every CanvasGroup above allows it.
  bool IsInteractable() const;
  // Held down by a pointer that pressed it while it was interactable.
  bool IsPressed() const { return pressed_; }

  PointerEvents HandledPointerEvents() const override {
    return PointerEvents::Down | PointerEvents::Up | PointerEvents::Click;
  }
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnDisable() override;

  // Brings what the widget drives (tint, check mark, shown text) up to date;
  // the UiEventSystem calls it once a frame and after every pointer event.
  virtual void RefreshVisuals();

 protected:
  Graphic* TargetGraphic() const;

 private:
  bool pressed_ = false;
};

std::span<const std::string_view> EnumNames(Selectable::Transition);

}  // namespace engine
