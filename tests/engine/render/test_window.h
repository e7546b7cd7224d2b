#pragma once
// A hidden window with a GL context of `profile` for the drawing tests: on
// the display when there is one, else (or when the display gives none)
// through SDL's offscreen driver. nullptr when no GL context can be had.
#include <cstdlib>
#include <memory>

#include "engine/base/log.h"
#include "engine/platform/window.h"

namespace engine {

inline std::unique_ptr<Window> CreateTestWindow(GlProfile profile, Log& log) {
  WindowDef def;
  def.hidden = true;
  def.vsync = false;
  def.profile = profile;
  const bool display =
      std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
  if (!display) def.videoDriver = "offscreen";
  std::unique_ptr<Window> window = Window::Create(def, log);
  if (!window && display) {
    def.videoDriver = "offscreen";
    window = Window::Create(def, log);
  }
  return window;
}

}  // namespace engine
