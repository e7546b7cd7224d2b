/*
 * Turns the pointer into an on-screen stick. BeginTouch, called by a press or by the main menu's
 * first touch, records the start point and shows the widget. OnUpdate then moves the knob while
 * pointerDown holds and hides both objects on release. CurrentDragAmount is worked out on demand
 * from the same start point, so it can be read at any time.
 */
#include "game/character/ui_analog_stick.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace game {

namespace {

// A finger that has not moved this far (pixels) is not a drag.
constexpr float kMinimumDragDistance = 0.0001f;

void PlaceAt(engine::GameObject* object, const glm::vec3& screenPosition) {
  if (!object) return;
  engine::Transform& t = object->GetTransform();
  // The widget keeps its depth; only its place on the screen changes.
  t.SetPosition(glm::vec3(screenPosition.x, screenPosition.y, t.Position().z));
}

}  // namespace

glm::vec3 AnalogStickDragAmount(const glm::vec3& touchStart, const glm::vec3& pointer, float radius,
                                bool touching) {
  const glm::vec3 offset = pointer - touchStart;
  const float distance = glm::length(offset);
  // Written as a negated comparison so that a NaN distance also gives zero; it keeps the division
  // below away from zero as well.
  if (!touching || !(distance >= kMinimumDragDistance)) return glm::vec3(0.0f);
  const glm::vec3 direction = offset / distance;
  if (!(radius > 0.0f)) return direction;
  // With radius 100, a drag of 50 pixels to the right gives (0.5, 0, 0), and one of 250 pixels
  // gives (1, 0, 0).
  return direction * (std::min(distance, radius) / radius);
}

glm::vec3 AnalogStickKnobPosition(const glm::vec3& touchStart, const glm::vec3& pointer,
                                  float radius) {
  const glm::vec3 offset = pointer - touchStart;
  const float distance = glm::length(offset);
  if (distance <= radius) return pointer;
  // With radius 100, a pointer 250 pixels to the right of the touch puts the knob 100 pixels to
  // the right.
  return touchStart + offset / distance * std::max(radius, 0.0f);
}

void UIAnalogStick::Fields(engine::FieldVisitor& v) {
  v("radius", radius);
  v("bgImage", bgImage);
  v("analogStickImage", analogStickImage);
}

void UIAnalogStick::OnCreate() {
  // The touch that starts the level is already a touch of the stick.
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onMainMenuFirstTouchReceived.AddListener(this, &UIAnalogStick::BeginTouch);
  }
}

void UIAnalogStick::OnUpdate() {
  const engine::Input* input = GetInput();
  if (input && input->GetPointerDown()) {
    BeginTouch();
  } else if (input && input->GetPointerUp()) {
    SetShown(false);
    // Cleared before the event, so a listener that reads CurrentDragAmount gets zero.
    pointerDown = false;
    onAnalogStickReleased.Invoke();
  }
  if (pointerDown) {
    PlaceAt(analogStickImage.Get(),
            AnalogStickKnobPosition(touchStartPosition, PointerPosition(), radius));
  } else if (Shown()) {
    // Hides a base that is active with no touch, for example one authored as visible.
    SetShown(false);
  }
}

glm::vec3 UIAnalogStick::CurrentDragAmount() const {
  return AnalogStickDragAmount(touchStartPosition, PointerPosition(), radius, pointerDown);
}

void UIAnalogStick::BeginTouch() {
  touchStartPosition = PointerPosition();
  PlaceAt(bgImage.Get(), touchStartPosition);
  SetShown(true);
  pointerDown = true;
}

void UIAnalogStick::SetShown(bool shown) {
  if (engine::GameObject* base = bgImage.Get()) base->SetActive(shown);
  if (engine::GameObject* knob = analogStickImage.Get()) knob->SetActive(shown);
}

bool UIAnalogStick::Shown() const {
  const engine::GameObject* base = bgImage.Get();
  return base && base->ActiveSelf();
}

glm::vec3 UIAnalogStick::PointerPosition() const {
  const engine::Input* input = GetInput();
  if (!input) return glm::vec3(0.0f);
  // Input counts pixels from the top-left, y down; the stick works y up.
  const glm::vec2 pixels = input->PointerPosition();
  // On a screen 1080 pixels high, an input y of 100 becomes 980.
  return glm::vec3(pixels.x, input->ScreenSize().y - pixels.y, 0.0f);
}

engine::Input* UIAnalogStick::GetInput() const {
  return GetEngine().GetModule<engine::Input>();
}

}  // namespace game
