/*
 * Drains SDL's event queue into the engine's own events. Poll refreshes the window sizes, takes
 * SDL events one at a time and passes them to Translate, which drops each one or returns a single
 * PlatformEvent. The translator carries state from event to event: the mouse button, which finger
 * holds which pointer id, the focus, and the sizes used for scaling. Translate therefore needs
 * events in the order they arrived, and current sizes before it can place a pointer.
 */
#include "engine/platform/event_pump.h"

#include <SDL.h>

#include <glm/common.hpp>

#include "engine/platform/window.h"

namespace engine {

namespace {

Key KeyFor(SDL_Keycode code) {
  switch (code) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::Back;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_a:
      return Key::A;
    case SDLK_s:
      return Key::S;
    case SDLK_d:
      return Key::D;
    default:
      break;
  }
  // Works because both runs of F keys are consecutive: SDLK_F5 is SDLK_F1 + 4 and gives Key::F1 +
  // 4, which is Key::F5. Keep F1 to F12 together and in order in Key.
  if (code >= SDLK_F1 && code <= SDLK_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
  return Key::Other;
}

PlatformEvent Make(PlatformEventType type) {
  PlatformEvent e;
  e.type = type;
  return e;
}

}  // namespace

void EventTranslator::SetSizes(glm::ivec2 windowSize, glm::ivec2 drawableSize) {
  // At least 1 in each direction, since MouseToPixels divides by the window size and a size of 0
  // would give infinite or NaN positions.
  windowSize_ = glm::max(glm::vec2(windowSize), glm::vec2(1.0f));
  drawableSize_ = glm::max(glm::vec2(drawableSize), glm::vec2(1.0f));
}

glm::vec2 EventTranslator::MouseToPixels(int x, int y) const {
  // A 540x960 window with a 1080x1920 drawable has a ratio of 2, so a click at (100, 200) lands on
  // pixel (200, 400).
  return glm::vec2(float(x), float(y)) * (drawableSize_ / windowSize_);
}

glm::vec2 EventTranslator::TouchToPixels(float x, float y) const {
  return glm::vec2(x, y) * drawableSize_;
}

// Returns the id the finger already holds, otherwise the lowest free one, or -1 when the finger is
// unknown and create is false. Fingers 7 and 9 get ids 1 and 2; once 7 lifts, the next new finger
// gets 1 while 9 keeps 2.
int EventTranslator::PointerForFinger(int64_t fingerId, bool create) {
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i] == fingerId) return int(i) + 1;
  if (!create) return -1;
  for (size_t i = 0; i < fingers_.size(); ++i) {
    if (!fingers_[i]) {
      fingers_[i] = fingerId;
      return int(i) + 1;
    }
  }
  fingers_.push_back(fingerId);
  return int(fingers_.size());
}

// The slot is emptied, not erased, because erasing would shift later fingers to other ids in
// mid-touch.
void EventTranslator::ReleaseFinger(int64_t fingerId) {
  for (auto& finger : fingers_)
    if (finger == fingerId) finger.reset();
}

std::optional<PlatformEvent> EventTranslator::FocusChange(bool focused) {
  if (focused == focused_) return std::nullopt;
  focused_ = focused;
  return Make(focused ? PlatformEventType::FocusGained : PlatformEventType::FocusLost);
}

bool EventTranslator::IsPointerDown(int pointerId) const {
  if (pointerId == kMousePointerId) return mouseDown_;
  size_t index = size_t(pointerId - 1);
  // For a negative id the index has wrapped to a huge value, but the pointerId > 0 test comes
  // first and the vector is not read.
  return pointerId > 0 && index < fingers_.size() && fingers_[index].has_value();
}

std::optional<PlatformEvent> EventTranslator::Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const auto& b = event.button;
      if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) return std::nullopt;
      if (ForOtherWindow(b.windowID)) return std::nullopt;
      bool down = event.type == SDL_MOUSEBUTTONDOWN;
      // A release without a press (the press went to another window) or a
      // second press are not news to the game.
      if (down == mouseDown_) return std::nullopt;
      mouseDown_ = down;
      PlatformEvent e = Make(down ? PlatformEventType::PointerDown : PlatformEventType::PointerUp);
      e.position = MouseToPixels(b.x, b.y);
      e.pressed = down;
      return e;
    }
    case SDL_MOUSEMOTION: {
      const auto& m = event.motion;
      if (m.which == SDL_TOUCH_MOUSEID || ForOtherWindow(m.windowID)) return std::nullopt;
      PlatformEvent e = Make(PlatformEventType::PointerMove);
      e.position = MouseToPixels(m.x, m.y);
      e.pressed = mouseDown_;
      return e;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const auto& f = event.tfinger;
      bool down = event.type == SDL_FINGERDOWN;
      int pointer = PointerForFinger(f.fingerId, down);
      if (pointer < 0) return std::nullopt;  // motion or lift of a finger we never saw land
      PlatformEventType type = down                         ? PlatformEventType::PointerDown
                               : event.type == SDL_FINGERUP ? PlatformEventType::PointerUp
                                                            : PlatformEventType::PointerMove;
      PlatformEvent e = Make(type);
      e.pointerId = pointer;
      e.position = TouchToPixels(f.x, f.y);
      e.pressed = type != PlatformEventType::PointerUp;
      if (type == PlatformEventType::PointerUp) ReleaseFinger(f.fingerId);
      return e;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const auto& k = event.key;
      if (ForOtherWindow(k.windowID)) return std::nullopt;
      PlatformEvent e =
          Make(event.type == SDL_KEYDOWN ? PlatformEventType::KeyDown : PlatformEventType::KeyUp);
      e.key = KeyFor(k.keysym.sym);
      e.keyCode = int(k.keysym.sym);
      e.repeat = k.repeat != 0;
      return e;
    }
    case SDL_TEXTINPUT: {
      PlatformEvent e = Make(PlatformEventType::TextInput);
      // Copied into the event's own string, since the next SDL_PollEvent overwrites the buffer.
      e.text = event.text.text;
      return e;
    }
    case SDL_WINDOWEVENT: {
      const auto& w = event.window;
      if (ForOtherWindow(w.windowID)) return std::nullopt;
      switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          return FocusChange(false);
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          return FocusChange(true);
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          // data1/data2 are screen points; scale them like the pointer.
          glm::vec2 scale = drawableSize_ / windowSize_;
          PlatformEvent e = Make(PlatformEventType::Resized);
          // Uses the ratio from before the change. Adding 0.5 rounds to the nearest pixel because
          // the conversion to ivec2 truncates: 301 points at a ratio of 1.5 is 451.5, which
          // becomes 452.
          e.size = glm::ivec2(glm::vec2(float(w.data1), float(w.data2)) * scale + 0.5f);
          // Stored at once, so pointer events later in the same Poll are scaled with the new
          // sizes.
          windowSize_ = glm::max(glm::vec2(float(w.data1), float(w.data2)), glm::vec2(1.0f));
          drawableSize_ = glm::max(glm::vec2(e.size), glm::vec2(1.0f));
          return e;
        }
        case SDL_WINDOWEVENT_CLOSE:
          return Make(PlatformEventType::Quit);
        default:
          return std::nullopt;
      }
    }
    // A phone sends the app to the background without a window event.
    case SDL_APP_WILLENTERBACKGROUND:
      return FocusChange(false);
    case SDL_APP_DIDENTERFOREGROUND:
      return FocusChange(true);
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      return Make(PlatformEventType::Quit);
    default:
      return std::nullopt;
  }
}

EventPump::EventPump(const Window& window) : window_(window) {
  translator_.SetWindowId(window.Id());
  translator_.SetSizes(window.Size(), window.DrawableSize());
}

void EventPump::Poll(std::vector<PlatformEvent>& out) {
  // The ratio of pixels to points can change, for instance when the window moves to another
  // display, so both sizes are read afresh on each call.
  translator_.SetSizes(window_.Size(), window_.DrawableSize());
  SDL_Event event;
  bool quit = false;
  while (SDL_PollEvent(&event) != 0) {
    auto translated = translator_.Translate(event);
    if (!translated) continue;
    // Closing the window sends both a window close and SDL_QUIT; report once.
    if (translated->type == PlatformEventType::Quit) {
      // The flag lives for one call: a quit that arrives in a later Poll is reported again.
      if (quit) continue;
      quit = true;
    }
    out.push_back(std::move(*translated));
  }
}

}  // namespace engine
