/*
 * Checks against real SDL that the video subsystem is down before a window is asked for, after one
 * is closed and after a failed start. The parameterised test opens a hidden window per GL profile,
 * polls it once and destroys it, with a log capture judging the outcome.
 */
#include <SDL.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/platform/event_pump.h"
#include "engine/platform/window.h"

namespace engine {
namespace {

// With neither an X11 nor a Wayland display in the environment, SDL's offscreen driver is named,
// so the tests can run on a headless machine.
std::string VideoDriverForTests() {
  bool display = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
  return display ? "" : "offscreen";
}

TEST(WindowTest, NothingOfSdlVideoRunsUntilAWindowIsAskedFor) {
  EventTranslator translator;
  translator.SetSizes({540, 960}, {540, 960});
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

class WindowProfileTest : public ::testing::TestWithParam<GlProfile> {};

TEST_P(WindowProfileTest, OpensAPortraitWindowAndReleasesVideoWhenClosed) {
  Log log;
  LogCapture capture(log);
  WindowDef def;
  def.hidden = true;
  def.vsync = false;
  def.profile = GetParam();
  def.videoDriver = VideoDriverForTests();
  auto window = Window::Create(def, log);
  if (!window)
    GTEST_SKIP() << "no display or GL here: " << testing::PrintToString(capture.Errors());
  EXPECT_EQ(window->Size(), glm::ivec2(540, 960));
  EXPECT_GE(window->DrawableSize().x, 540);
  EXPECT_EQ(window->Profile(), GetParam());
  EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);

  EventPump pump(*window);
  std::vector<PlatformEvent> events;
  pump.Poll(events);  // whatever the driver sends at start, it must not crash
  // Destroying the window is what shuts video down, so it has to come before the SDL_WasInit
  // check.
  window.reset();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_TRUE(capture.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Profiles, WindowProfileTest,
                         ::testing::Values(GlProfile::Core33, GlProfile::Es30),
                         [](const auto& info) {
                           // gtest appends this name to the test name, so it may hold only
                           // letters, digits and underscores.
                           return info.param == GlProfile::Core33 ? "Core33" : "Es30";
                         });

TEST(WindowTest, UnknownVideoDriverIsAClearError) {
  Log log;
  LogCapture capture(log);
  WindowDef def;
  def.hidden = true;
  def.videoDriver = "no-such-driver";
  auto window = Window::Create(def, log);
  EXPECT_EQ(window, nullptr);
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_NE(capture.Errors()[0].find("platform: cannot start SDL video (no-such-driver)"),
            std::string::npos);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace
}  // namespace engine
