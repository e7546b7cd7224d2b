#pragma once
// The game window: an SDL2 window with an OpenGL context made current on it.
//
// Nothing here runs until Window::Create is called, so headless mode never
// touches SDL video or GL. The window owns SDL's video subsystem for its
// lifetime (SDL counts the init calls, so several windows in one process, as
// tests make them, are fine). Sizes come in two units: the window size in
// screen points and the drawable size in pixels; on a high-DPI screen the
// drawable is larger. The renderer draws in drawable pixels.
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/base/log.h"

struct SDL_Window;

namespace engine {

// Which OpenGL flavour the context speaks. Core33 is the desktop renderer;
// Es30 is what a phone offers, so tests can run the phone's shader path.
enum class GlProfile { Core33, Es30 };

struct WindowDef {
  std::string title = "Chompion";
  int width = 540;  // screen points; portrait like a phone
  int height = 960;
  bool resizable = true;
  bool highDpi = true;
  bool vsync = true;
  // A hidden window still has a working context; tests and benchmarks use it
  // with the renderer's own framebuffers.
  bool hidden = false;
  GlProfile profile = GlProfile::Core33;
  // SDL video driver to use ("x11", "wayland", "offscreen"); empty lets SDL
  // choose. "offscreen" gives a GL context through EGL with no display at all.
  std::string videoDriver;
};

class Window {
 public:
  // Opens the window and makes its GL context current. Returns nullptr (with
  // a "platform: ..." error in the log) when there is no display, the driver
  // is missing or the context cannot be made.
  static std::unique_ptr<Window> Create(const WindowDef& def, Log& log);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  glm::ivec2 Size() const;          // screen points
  glm::ivec2 DrawableSize() const;  // pixels
  GlProfile Profile() const { return profile_; }
  // The driver SDL runs on, e.g. "x11" or "offscreen".
  std::string VideoDriver() const;
  uint32_t Id() const;

  void SwapBuffers();
  void SetTitle(const std::string& title);
  void SetVsync(bool enabled);
  // The system's mouse cursor over the window (SDL keeps one flag for all
  // windows of the process).
  void SetCursorVisible(bool visible);
  bool CursorVisible() const;

  // For code that must talk to SDL itself (the event pump).
  SDL_Window* Handle() const { return window_; }

 private:
  Window(SDL_Window* window, void* context, GlProfile profile, Log& log);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  GlProfile profile_;
  Log& log_;
};

}  // namespace engine
