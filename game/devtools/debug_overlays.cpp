/*
 * Positions a pointer mark and computes a frame-rate reading, each in its own per-frame update;
 * the two components share no state.
 */
#include "game/devtools/debug_overlays.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"

namespace game {

namespace {
constexpr float kFpsWindow = 0.5f;  // seconds of real time per reading
}  // namespace

void VirtualCursor::OnUpdate() {
  const engine::Input* input = GetEngine().GetModule<engine::Input>();
  if (!input) return;
  // A screen canvas's world is the screen in pixels, origin bottom-left.
  const glm::vec2 pointer = input->PointerPosition();
  engine::Transform& transform = GetTransform();
  // The pointer's y runs down from the top, so it is flipped: on a screen 1080 high, y 100 becomes
  // 980.
  transform.SetPosition({pointer.x, input->ScreenSize().y - pointer.y, transform.Position().z});
}

void FPSCounter::Fields(engine::FieldVisitor& v) {
  v("label", label);
}

void FPSCounter::OnUpdate() {
  seconds_ += GetEngine().GetTime().unscaledDeltaTime;
  ++frames_;
  // Frames and time gather until the window is full: 31 frames in 0.5 s read 62 FPS.
  if (seconds_ < kFpsWindow) return;
  engine::Text* text = label ? label.Get() : Owner().GetComponent<engine::Text>();
  if (text) text->text = fmt::format("{} FPS", static_cast<int>(std::lround(frames_ / seconds_)));
  seconds_ = 0.0f;
  frames_ = 0;
}

}  // namespace game
