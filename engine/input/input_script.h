#pragma once
// InputScript: a list of timed pointer and key events, for tests and demos.
//
//   engine::InputScript script;
//   script.Press(3, {270, 480}).Drag(4, 10, {270, 480}, {400, 480}).Release(11, {400, 480});
//   input.SetScript(script);
//
// Frames are the engine's frame count (Time::frameCount; the first Step is
// frame 1). An event is delivered in the input stage of its frame; one whose
// frame has already passed when the script is set is delivered at once.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/platform/platform_event.h"

namespace engine {

enum class InputAction { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };

struct ScriptedInputEvent {
  int frame = 0;
  InputAction action = InputAction::PointerDown;
  glm::vec2 position{0.0f};  // pixels, origin top-left (pointer actions)
  Key key = Key::Other;      // key actions
};

class InputScript {
 public:
  InputScript& Add(ScriptedInputEvent event);
  InputScript& Press(int frame, glm::vec2 position);
  InputScript& Move(int frame, glm::vec2 position);
  InputScript& Release(int frame, glm::vec2 position);
  // Press at `frame`, release at `frame + 1`.
  InputScript& Tap(int frame, glm::vec2 position);
  // A straight move from `from` (at firstFrame) to `to` (at lastFrame), one
  // move event per frame; the pointer is expected to be held already.
  InputScript& Drag(int firstFrame, int lastFrame, glm::vec2 from, glm::vec2 to);
  InputScript& KeyDown(int frame, Key key);
  InputScript& KeyUp(int frame, Key key);
  // Key down at `frame`, up at `frame + 1`.
  InputScript& KeyTap(int frame, Key key);

  // Sorted by frame; events of one frame keep the order they were added in.
  std::vector<ScriptedInputEvent> Events() const;
  bool Empty() const { return events_.empty(); }

 private:
  std::vector<ScriptedInputEvent> events_;
};

}  // namespace engine
