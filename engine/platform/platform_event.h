#pragma once
// Plain input and window events, free of SDL, as the event pump hands them
// out. The input module, the widgets and the developer overlay read these.
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

namespace engine {

enum class PlatformEventType {
  PointerDown,
  PointerMove,
  PointerUp,
  KeyDown,
  KeyUp,
  TextInput,
  FocusLost,
  FocusGained,
  Resized,
  Quit,
};

// Keys the game and the developer tools name. Escape (and a phone's back
// button) arrive as Back. Anything else is Other, with the SDL key code.
enum class Key {
  Other,
  Back,
  Enter,
  Space,
  Backspace,
  Tab,
  Left,
  Right,
  Up,
  Down,
  A,  // letter keys the developer tools use
  S,
  D,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

// The mouse is pointer 0 (its left button is the finger); touch fingers get
// ids from 1 up, reused once lifted.
inline constexpr int kMousePointerId = 0;

struct PlatformEvent {
  PlatformEventType type = PlatformEventType::PointerMove;
  // Pointer events: position in drawable pixels, origin top-left, y down.
  glm::vec2 position{0.0f, 0.0f};
  int pointerId = kMousePointerId;
  bool pressed = false;  // PointerMove: whether the pointer is held down
  // Key events.
  Key key = Key::Other;
  int keyCode = 0;  // SDL key code; letters and digits are their ASCII values
  bool repeat = false;
  // TextInput: UTF-8 text.
  std::string text;
  // Resized: the new drawable size in pixels.
  glm::ivec2 size{0, 0};
};

}  // namespace engine
