#pragma once
// The debug overlays the screen manager shows when the settings ask for them:
// a pointer mark that follows the finger or mouse (for screen recordings) and
// a frame-rate counter.
#include "engine/core/component.h"
#include "engine/ui/text.h"

namespace game {

// VirtualCursor: each frame, moves its widget to where the pointer is.
class VirtualCursor : public engine::Component {
 public:
  void OnUpdate() override;
};

// VirtualCursorScreen: the same, on the overlay that holds the mark. The
// system pointer itself belongs to the window (the settings' cursorEnabled).
class VirtualCursorScreen : public VirtualCursor {};

// FPSCounter: shows the frames per second, averaged over each half second
// of real time, as "<n> FPS".
class FPSCounter : public engine::Component {
 public:
  engine::Ref<engine::Text> label;  // empty: the Text on the same object

  void Fields(engine::FieldVisitor& v) override;
  void OnUpdate() override;

 private:
  float seconds_ = 0.0f;
  int frames_ = 0;
};

}  // namespace game
