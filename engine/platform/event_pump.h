#pragma once
// Turns SDL events into PlatformEvents.
//
// EventTranslator is the pure part (no SDL calls), so tests feed it made-up
// SDL events. EventPump drains SDL's queue each frame through a translator;
// it needs a live Window, whose video subsystem it reads from.
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/platform/platform_event.h"

union SDL_Event;

namespace engine {

class Window;

class EventTranslator {
 public:
  // Mouse coordinates arrive in screen points and touch coordinates as 0..1
  // of the window; both leave as drawable pixels.
  void SetSizes(glm::ivec2 windowSize, glm::ivec2 drawableSize);
  // Events of other windows are dropped when an id is set (0 takes all).
  void SetWindowId(uint32_t id) { windowId_ = id; }

  // An SDL event becomes none or one platform event. Mouse events SDL made up
  // from touches are dropped, so a finger is never reported twice.
  std::optional<PlatformEvent> Translate(const SDL_Event& event);

  bool IsPointerDown(int pointerId) const;
  bool IsFocused() const { return focused_; }

 private:
  glm::vec2 MouseToPixels(int x, int y) const;
  glm::vec2 TouchToPixels(float x, float y) const;
  int PointerForFinger(int64_t fingerId, bool create);
  void ReleaseFinger(int64_t fingerId);
  std::optional<PlatformEvent> FocusChange(bool focused);
  bool ForOtherWindow(uint32_t id) const { return windowId_ != 0 && id != windowId_; }

  glm::vec2 windowSize_{540.0f, 960.0f};
  glm::vec2 drawableSize_{540.0f, 960.0f};
  uint32_t windowId_ = 0;
  bool mouseDown_ = false;
  // Focus changes are reported only when they change something: minimising
  // also loses focus, and a pause must not be entered twice.
  bool focused_ = true;
  // Active fingers: index + 1 is the pointer id.
  std::vector<std::optional<int64_t>> fingers_;
};

class EventPump {
 public:
  explicit EventPump(const Window& window);

  // Appends every event waiting since the last call to `out`.
  void Poll(std::vector<PlatformEvent>& out);

 private:
  const Window& window_;
  EventTranslator translator_;
};

}  // namespace engine
