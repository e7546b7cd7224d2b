#pragma once
// Known scenes for the render demo, the render test and the benchmark: flat
// bright primitives on a small island in a blue sea, a sky, a world label and
// a UI panel with text. The test checks the picture against the probes here,
// so moving things means updating the probes with them.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/renderer.h"

namespace engine {

// Colour families a probe may expect, loose enough for any lighting.
enum class ProbeColor { Red, Yellow, Green, Purple, Sea, Sky, White };

struct DemoProbe {
  std::string name;
  glm::vec3 world;  // a point on the thing, projected by the test
  ProbeColor expected;
};

// Canvas (1080 x 1920 reference) rectangles of the UI panel and its title.
inline constexpr UiRect kDemoPanelRect{90.0f, 1380.0f, 900.0f, 360.0f};
inline constexpr UiRect kDemoTitleRect{130.0f, 1410.0f, 820.0f, 130.0f};
inline constexpr UiRect kDemoBarRect{150.0f, 1590.0f, 620.0f, 70.0f};
inline constexpr const char* kDemoTitle = "Chompion 关卡 1";
inline constexpr const char* kDemoLabel = "x2";

FrameParams DemoFrameParams(glm::ivec2 viewportSize, float time);
// Submits the whole demo scene between BeginFrame and EndFrame.
void DrawDemoScene(Renderer& renderer, glm::ivec2 viewportSize, float time);
std::vector<DemoProbe> DemoProbes();
// Where the "x2" label stands.
glm::vec3 DemoLabelPosition();

// A level-sized load: `objectCount` primitives of every kind (some outlined,
// some with labels) plus a full game screen of UI.
void DrawBenchScene(Renderer& renderer, glm::ivec2 viewportSize, float time, int objectCount);

}  // namespace engine
