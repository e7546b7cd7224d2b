#pragma once
// ScreenShotter: saves a picture of the screen on request. Setting
// captureScreenshot asks for one: after this frame's updates the request is
// taken, and once the frame has been drawn it is written as PNG into the data
// folder as "Screenshoot_<shotName>_<takeNumber>.png"; takeNumber then rises.
//
// The name stays inside the data folder whatever shotName holds: path
// separators, ".." and control characters are dropped from it. Headless runs
// draw nothing, so a request there is answered with a warning and no file.
#include <filesystem>
#include <string>

#include "engine/core/component.h"
#include "engine/core/sequence.h"

namespace game {

class ScreenShotter : public engine::Component {
 public:
  // --- Authored ---
  bool captureScreenshot = false;
  std::string shotName;
  int takeNumber = 0;

  void Fields(engine::FieldVisitor& v) override;
  void OnLateUpdate() override;

 private:
  engine::Sequence Capture();
};

// "Screenshoot_<name>_<take>.png" with the name made safe for one file name.
std::string ScreenshotFileName(std::string_view shotName, int takeNumber);

}  // namespace game
