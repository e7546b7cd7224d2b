/*
 * Opens an SDL window with an OpenGL or OpenGL ES context and wraps the calls made on it. Create
 * works in a fixed order: hints, video subsystem, context attributes, window, context, and only
 * then the Window object, which owns both handles. A failure at any of the SDL steps it checks is
 * logged, what was done so far is undone, and null is returned. The destructor releases everything
 * in reverse order.
 */
#include "engine/platform/window.h"

#include <SDL.h>

namespace engine {

namespace {

// SDL reads these attributes when the window and the context are created, so this must run before
// SDL_CreateWindow. They are global, and the reset keeps an earlier window's settings from
// carrying over.
void RequestContext(GlProfile profile) {
  SDL_GL_ResetAttributes();
  if (profile == GlProfile::Es30) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // The renderer draws into its own framebuffers (with their own depth and
  // multisampling); the window's buffer only receives the finished picture.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

const char* ProfileName(GlProfile profile) {
  return profile == GlProfile::Es30 ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowDef& def, Log& log) {
  // Hints are process-wide: an empty driver goes back to SDL's own choice
  // (or the SDL_VIDEODRIVER variable) rather than the last window's.
  if (def.videoDriver.empty()) {
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  } else {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, def.videoDriver.c_str());
  }
  // Touch already arrives as touch events; do not let SDL turn it into a
  // second, synthetic mouse stream (the event pump filters those anyway).
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // SDL counts these starts: each successful one needs its own SDL_QuitSubSystem, which is why the
  // later failure paths call it and this one does not. If video is already running, a changed
  // driver hint has no effect.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log.Errorf("platform: cannot start SDL video ({}): {}",
               def.videoDriver.empty() ? "default driver" : def.videoDriver, SDL_GetError());
    return nullptr;
  }
  RequestContext(def.profile);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (def.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (def.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= def.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  SDL_Window* window = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, def.width, def.height, flags);
  if (window == nullptr) {
    log.Errorf("platform: cannot open a {}x{} window: {}", def.width, def.height, SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    log.Errorf("platform: cannot create an {} context: {}", ProfileName(def.profile),
               SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(window, context);
  std::unique_ptr<Window> result(new Window(window, context, def.profile, log));
  // The swap interval applies to the current context, so this has to come after
  // SDL_GL_MakeCurrent.
  result->SetVsync(def.vsync);
  log.Infof("platform: window {}x{} on \"{}\" with an {} context", def.width, def.height,
            result->VideoDriver(), ProfileName(def.profile));
  return result;
}

Window::Window(SDL_Window* window, void* context, GlProfile profile, Log& log)
    : window_(window), context_(context), profile_(profile), log_(log) {}

Window::~Window() {
  // The context is detached before it is deleted, and deleted while its window still exists; the
  // video subsystem goes last because both depend on it.
  SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::Size() const {
  glm::ivec2 size;
  SDL_GetWindowSize(window_, &size.x, &size.y);
  return size;
}

// In pixels, where Size() is in screen points: with highDpi a 540x960 window can have a 1080x1920
// drawable.
glm::ivec2 Window::DrawableSize() const {
  glm::ivec2 size;
  SDL_GL_GetDrawableSize(window_, &size.x, &size.y);
  return size;
}

std::string Window::VideoDriver() const {
  const char* name = SDL_GetCurrentVideoDriver();
  // SDL gives null while video is not running, and a std::string must not be built from null.
  return name != nullptr ? name : "";
}

uint32_t Window::Id() const {
  return SDL_GetWindowID(window_);
}

void Window::SwapBuffers() {
  SDL_GL_SwapWindow(window_);
}

void Window::SetTitle(const std::string& title) {
  SDL_SetWindowTitle(window_, title.c_str());
}

void Window::SetVsync(bool enabled) {
  // A failed request to turn vsync off passes silently; only a failure to turn it on is logged.
  if (SDL_GL_SetSwapInterval(enabled ? 1 : 0) != 0 && enabled)
    log_.Warningf("platform: vsync not available: {}", SDL_GetError());
}

void Window::SetCursorVisible(bool visible) {
  if (SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE) < 0)
    log_.Warningf("platform: the cursor cannot be {}: {}", visible ? "shown" : "hidden",
                  SDL_GetError());
}

bool Window::CursorVisible() const {
  // SDL_QUERY reads the state without changing it.
  return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

}  // namespace engine
