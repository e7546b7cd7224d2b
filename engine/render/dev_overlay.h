#pragma once
// The developer overlay: a Dear ImGui panel over the game, shown and hidden
// with F1. It shows the frame time, the draw calls and a status line the game
// sets (the current phase); the debug menu adds its own panels. The game's
// own screens never use it.
//
// The renderer owns the overlay (Renderer::Overlay()) and draws it at the end
// of each frame while it is visible. Feed it the window's events first: it
// takes F1, and pointer events that land on the panel, so the game does not
// see those taps.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/platform_event.h"
#include "engine/render/shader_source.h"

struct ImGuiContext;

namespace engine {

struct RenderStats;

class DevOverlay {
 public:
  DevOverlay(GlslDialect dialect, Log& log);
  ~DevOverlay();
  DevOverlay(const DevOverlay&) = delete;
  DevOverlay& operator=(const DevOverlay&) = delete;

  // True when the overlay used the event (F1, or a pointer on the panel).
  bool HandleEvent(const PlatformEvent& event);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }

  // A line under the figures, e.g. "phase: Island".
  void SetStatusLine(std::string line) { statusLine_ = std::move(line); }
  const std::string& StatusLine() const { return statusLine_; }
  // A line on the GL renderer (a software one is named so) and what it
  // draws; the renderer sets it.
  void SetQualityLine(std::string line) { qualityLine_ = std::move(line); }
  const std::string& QualityLine() const { return qualityLine_; }

  // Extra ImGui content, drawn inside its own window each visible frame.
  using PanelFunction = std::function<void()>;
  int AddPanel(std::string title, PanelFunction build);
  void RemovePanel(int id);

  // Draws the overlay into the bound framebuffer; returns the draw calls it
  // made. Called by the renderer.
  int Render(const RenderStats& stats, int viewportWidth, int viewportHeight, float deltaTime);

 private:
  struct Gpu;
  struct Panel {
    int id;
    std::string title;
    PanelFunction build;
  };
  bool EnsureReady();
  void BuildWindows(const RenderStats& stats, float deltaTime);

  GlslDialect dialect_;
  Log& log_;
  bool visible_ = false;
  bool failed_ = false;
  std::string statusLine_;
  std::string qualityLine_;
  std::vector<Panel> panels_;
  int nextPanelId_ = 1;
  ImGuiContext* context_ = nullptr;
  std::unique_ptr<Gpu> gpu_;
  // Pointer state kept between events for ImGui.
  float pointerX_ = -1.0f, pointerY_ = -1.0f;
  bool pointerDown_ = false;
  float smoothedFrameMs_ = 0.0f;
};

}  // namespace engine
