/*
 * Turns a polled flag into a PNG on disk. OnLateUpdate takes the flag and starts Capture, a
 * sequence that waits a frame, gives up with a warning when there is no scene renderer or data
 * folder, and otherwise saves under the name ScreenshotFileName builds.
 */
#include "game/devtools/screen_shotter.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "game/core/developer_run.h"

namespace game {

std::string ScreenshotFileName(std::string_view shotName, int takeNumber) {
  std::string safe;
  for (char c : shotName) {
    const auto u = static_cast<unsigned char>(c);
    // The unsigned copy keeps bytes from 0x80 up, which a signed char would compare as below 0x20.
    // The name a/../b becomes a..b here, then ab below.
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7f) continue;
    safe += c;
  }
  // Dropping separators can bring dots together again: drop every "..".
  for (std::size_t at = safe.find(".."); at != std::string::npos; at = safe.find(".."))
    safe.erase(at, 2);
  return fmt::format("Screenshoot_{}_{}.png", safe, takeNumber);
}

void ScreenShotter::Fields(engine::FieldVisitor& v) {
  v("captureScreenshot", captureScreenshot);
  v("shotName", shotName);
  v("takeNumber", takeNumber);
}

void ScreenShotter::OnLateUpdate() {
  if (!captureScreenshot) return;
  // Cleared before the capture starts, so one request starts one sequence.
  captureScreenshot = false;
  StartSequence(Capture());
}

engine::Sequence ScreenShotter::Capture() {
  // The frame of the request is drawn after this stage; its picture is kept
  // until the next one is drawn.
  co_await engine::NextFrame();
  engine::Engine& engine = GetEngine();
  engine::SceneRenderer* scenes = engine.GetModule<engine::SceneRenderer>();
  if (!scenes) {
    engine.GetLog().Warning("devtools: no screen is drawn in a headless run; no screenshot taken");
    co_return;
  }
  const std::filesystem::path& folder = DeveloperRun::Of(engine).dataDir;
  if (folder.empty()) {
    engine.GetLog().Warning("devtools: this run has no data folder; no screenshot taken");
    co_return;
  }
  const std::filesystem::path path = folder / ScreenshotFileName(shotName, takeNumber);
  if (scenes->GetRenderer().SaveScreenshot(path.string())) {
    engine.GetLog().Infof("devtools: screenshot saved as {}", path.string());
    // Raised only after a successful save, so if take 4 fails the next request uses 4 again.
    ++takeNumber;
  }
}

}  // namespace game
