#pragma once
// UIAnalogStick: the HUD's on-screen stick for the island. A touch anywhere
// on the screen places the stick's base under the finger; dragging moves the
// knob up to `radius` pixels away, and CurrentDragAmount says how far and
// which way (x right, y up, length 0 .. 1). Lifting the finger hides it.
//
// It reads the pointer straight from the Input module each frame, so it
// needs no pointer hooks and never takes a press away from the widgets.
// Positions are screen pixels with the origin at the bottom-left and y up,
// which is also the world space of a screen canvas: the base and knob
// objects are moved by their Transforms.
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/core/game_events.h"

namespace engine {
class Input;
}

namespace game {

// The drag of a stick whose touch began at `touchStart`, with the pointer at
// `pointer` (both in pixels): zero without a touch or for a move below
// 0.0001 pixels, else the unit direction times min(distance, radius) /
// radius. A radius not above 0 reads as full deflection.
glm::vec3 AnalogStickDragAmount(const glm::vec3& touchStart, const glm::vec3& pointer, float radius,
                                bool touching);

// Where the knob sits: on the pointer, or on the circle of `radius` around
// the touch towards it.
glm::vec3 AnalogStickKnobPosition(const glm::vec3& touchStart, const glm::vec3& pointer,
                                  float radius);

class UIAnalogStick : public engine::Component {
 public:
  // The finger was lifted.
  EventWrapper<> onAnalogStickReleased;

  // --- Authored ---
  float radius = 100.0f;  // screen pixels: the knob's travel
  engine::Ref<engine::GameObject> bgImage;
  engine::Ref<engine::GameObject> analogStickImage;

  // --- State ---
  glm::vec3 touchStartPosition{0.0f};  // screen pixels, y up
  bool pointerDown = false;

  // x to the right, y up, length 0 .. 1; zero while no touch is in progress.
  glm::vec3 CurrentDragAmount() const;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnUpdate() override;

 private:
  void BeginTouch();
  void SetShown(bool shown);
  bool Shown() const;
  // The pointer in screen pixels, y up; the origin when there is no input.
  glm::vec3 PointerPosition() const;
  engine::Input* GetInput() const;
};

}  // namespace game
