// The window's GL choices, run through the shipped binary under a display:
// the phone's OpenGL ES 3.0 context rendering and playing, and the low
// quality for software renderers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/base/log.h"
#include "engine/render/bitmap.h"
#include "engine/render/renderer.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shipped_game.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::RunShippedGame;
using test_support::ScratchDir;

// Distinct colours in a coarse grid of the picture: a blank or one-colour
// frame has one or two.
std::size_t Colours(const engine::Bitmap& image) {
  // Samples every 16th pixel both ways and lets the set drop repeats, so a 64 by 32 picture gives
  // at most 4 * 2 = 8 colours.
  std::set<std::uint32_t> colours;
  for (int y = 0; y < image.height; y += 16)
    for (int x = 0; x < image.width; x += 16) {
      // Pixels are read as four bytes each, rows packed without padding: at width 100, x 16 and y
      // 16 start at byte (1600 + 16) * 4 = 6464.
      const std::uint8_t* p = &image.pixels[std::size_t(y * image.width + x) * 4];
      // Three bytes make one key, so 1, 2, 3 becomes 0x010203; the fourth byte is left out and
      // cannot make two pixels count as different.
      colours.insert(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
    }
  return colours.size();
}

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave only the helper and the test would run on.
#define NEEDS_DISPLAY() \
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)"

TEST(GlEs, RendersAFrameAndPlaysABotRunInAnEsContext) {
  NEEDS_DISPLAY();
  ScratchDir dir("gl-es");
  const fs::path png = dir.Path() / "es.png", trace = dir.Path() / "es.jsonl";
  auto run = RunShippedGame("--gl es --gl-quality low --bot --frames 420 --screenshot " +
                            png.string() + " --trace " + trace.string() + " --data-dir " +
                            (dir.Path() / "data").string());
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string log = ReadFile(dir.Path() / "data" / "chompion.log");
  // The context line may come on either output stream, so both are searched; the GLSL line must be
  // in the log file.
  EXPECT_NE((run.out + run.err).find("with an OpenGL ES 3.0 context"), std::string::npos)
      << run.out << run.err;
  EXPECT_NE(log.find("with GLSL ES 3.00"), std::string::npos) << log;
  // The bot played through that context: a level started and the monster ate.
  EXPECT_GE(test_support::CountInTrace(trace, "onMainMenuFirstTouchReceived"), 1);
  EXPECT_GE(test_support::CountInTrace(trace, "onGameStateEntered"), 1);
  engine::Log quiet;
  auto image = engine::LoadBitmapFile(png.string(), quiet);
  // Must stop the test on a failed load, as the optional is dereferenced next.
  ASSERT_TRUE(image.has_value());
  EXPECT_GT(Colours(*image), 8u) << "the ES frame is blank";
}

TEST(GlQuality, LowDrawsWithoutMultisamplingAndShadowsAndNamesASoftwareRenderer) {
  NEEDS_DISPLAY();
  struct Case {
    const char* quality;
    const char* says;
  };
  const Case cases[] = {{"high", "x multisampling, shadows"},
                        {"low", "no multisampling, no shadows"}};
  std::string pictures[2];
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].quality);
    // A folder for each quality keeps one run's log and save out of the other's checks.
    ScratchDir dir(std::string("gl-") + cases[i].quality);
    const fs::path png = dir.Path() / "frame.png";
    auto run = RunShippedGame(std::string("--gl-quality ") + cases[i].quality +
                              " --frames 90 --screenshot " + png.string() + " --data-dir " +
                              (dir.Path() / "data").string());
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string log = ReadFile(dir.Path() / "data" / "chompion.log");
    EXPECT_NE(log.find(cases[i].says), std::string::npos) << log;
    // Xvfb's GL is Mesa's software renderer: the log says so once.
    std::size_t first = log.find("draws on the CPU (software GL)");
    EXPECT_NE(first, std::string::npos) << log;
    // If the first search found nothing, npos + 1 wraps to 0 and this one covers the whole log.
    EXPECT_EQ(log.find("draws on the CPU", first + 1), std::string::npos);
    pictures[i] = ReadFile(png);
  }
  // Compares the bytes of the two PNG files, high at index 0 and low at 1.
  EXPECT_NE(pictures[0], pictures[1]) << "low quality drew the same picture as high";
}

TEST(GlQuality, SoftwareRenderersAreToldFromGpus) {
  struct Case {
    const char* glRenderer;
    bool software;
  };
  // The AMD name contains LLVM and the Intel one Mesa, so neither word alone may mark a renderer
  // as software.
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
      {"Mali-G78", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::IsSoftwareRendererName(c.glRenderer), c.software) << c.glRenderer;
}

}  // namespace
