/*
 * Builds up a list of timed input events and hands it out in playback order. The helpers all end
 * in Add, which appends without sorting, so calls may come in any frame order; Events sorts when
 * asked.
 */
#include "engine/input/input_script.h"

#include <algorithm>

namespace engine {

InputScript& InputScript::Add(ScriptedInputEvent event) {
  events_.push_back(event);
  return *this;
}

InputScript& InputScript::Press(int frame, glm::vec2 position) {
  return Add({frame, InputAction::PointerDown, position, Key::Other});
}

InputScript& InputScript::Move(int frame, glm::vec2 position) {
  return Add({frame, InputAction::PointerMove, position, Key::Other});
}

InputScript& InputScript::Release(int frame, glm::vec2 position) {
  return Add({frame, InputAction::PointerUp, position, Key::Other});
}

InputScript& InputScript::Tap(int frame, glm::vec2 position) {
  return Press(frame, position).Release(frame + 1, position);
}

InputScript& InputScript::Drag(int firstFrame, int lastFrame, glm::vec2 from, glm::vec2 to) {
  // An empty or reversed span becomes one move straight to `to`, which also keeps the division
  // below away from zero.
  if (lastFrame <= firstFrame) return Move(firstFrame, to);
  const float span = static_cast<float>(lastFrame - firstFrame);
  for (int f = firstFrame; f <= lastFrame; ++f) {
    // For frames 4 to 10 the span is 6, giving seven moves; frame 7 gets t = 3/6, halfway.
    const float t = static_cast<float>(f - firstFrame) / span;
    Move(f, from + (to - from) * t);
  }
  return *this;
}

InputScript& InputScript::KeyDown(int frame, Key key) {
  return Add({frame, InputAction::KeyDown, {}, key});
}

InputScript& InputScript::KeyUp(int frame, Key key) {
  return Add({frame, InputAction::KeyUp, {}, key});
}

InputScript& InputScript::KeyTap(int frame, Key key) {
  return KeyDown(frame, key).KeyUp(frame + 1, key);
}

std::vector<ScriptedInputEvent> InputScript::Events() const {
  auto out = events_;
  // Sorts a copy, leaving the script as it was. An unstable sort could put a release ahead of its
  // press within one frame.
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a.frame < b.frame; });
  return out;
}

}  // namespace engine
