#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "tests/layering/include_layering.h"

namespace layering {
namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(CHOMPION_SOURCE_DIR) / "tests/layering/fixture";

fs::path ScratchFolder(const std::string& name) {
  fs::path dir = fs::temp_directory_path() /
                 ("chompion_layering_" + name + "_" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  return dir;
}

// The fixture project is configured by CMake itself, so the graph under test is
// the one our configure step writes, not one written by hand. Its build folder
// stays in the build tree, so later runs only re-run the configure step.
class IncludeLayeringTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    buildDir_ = CHOMPION_LAYERING_FIXTURE_BUILD;
    fs::create_directories(buildDir_);
    std::string command =
        std::string("\"") + CHOMPION_CMAKE_COMMAND + "\" -S \"" + kFixture.string() + "\" -B \"" +
        buildDir_.string() + "\" -G \"" + CHOMPION_CMAKE_GENERATOR + "\" -DCMAKE_CXX_COMPILER=\"" +
        CHOMPION_CXX_COMPILER + "\" > \"" + (buildDir_ / "configure.log").string() + "\" 2>&1";
    configured_ = std::system(command.c_str()) == 0;
  }

  void SetUp() override {
    ASSERT_TRUE(configured_) << "configuring the fixture failed; see " << buildDir_;
  }

  TargetGraph Graph() const { return TargetGraph::Load(buildDir_ / "include_graph.txt"); }

  CheckResult Check() const {
    return CheckIncludes(Graph(), {kFixture, {"engine", "game", "tests"}, {}});
  }

  static inline fs::path buildDir_;
  static inline bool configured_ = false;
};

TEST_F(IncludeLayeringTest, ReportsEveryIncludeItsTargetsLinksDoNotAllow) {
  struct Expected {
    std::string file;
    int line;
    std::string include;
    std::string reason;
  };
  const std::vector<Expected> expected = {
      // Upward: an engine target reaching into the game.
      {"engine/core/object.cpp", 4, "game/core/game_settings.h",
       "a header of game_core, which engine_core does not link"},
      // A private link of engine_physics passes nothing on to game_core.
      {"game/core/game_settings.cpp", 5, "engine/bullet/bullet_world.h",
       "a header of engine_bullet, which game_core does not link"},
      {"game/core/game_settings.cpp", 6, "engine/core/gone.h", "no such file"},
      // The settings header reaching for haptics without game_core linking it.
      {"game/core/game_settings.h", 3, "engine/haptics/haptics_manager.h",
       "a header of engine_haptics, which game_core does not link"},
      // A header-only target is held to its own interface links.
      {"game/util/math_util.h", 4, "engine/haptics/haptics_manager.h",
       "a header of engine_haptics, which game_util does not link"},
      // A test binary gets no more than what it links.
      {"tests/core/game_settings_test.cpp", 3, "engine/haptics/haptics_manager.h",
       "a header of engine_haptics, which game_core_tests does not link"},
  };
  CheckResult result = Check();
  EXPECT_EQ(result.filesChecked, 14);
  ASSERT_EQ(result.violations.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const Violation& got = result.violations[i];
    EXPECT_EQ(got, (Violation{expected[i].file, expected[i].line, expected[i].include,
                              expected[i].reason}))
        << Describe(got);
  }
}

TEST_F(IncludeLayeringTest, AllowedTargetsFollowPublicLinksOnly) {
  struct Case {
    std::string target;
    std::string other;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"game_core", "game_core", true},           // its own
      {"game_core", "engine_physics", true},      // a direct link
      {"game_core", "engine_core", true},         // passed on by engine_physics' PUBLIC link
      {"game_core", "game_util", true},           // a header-only target
      {"game_core", "engine_bullet", false},      // engine_physics links it PRIVATE
      {"engine_physics", "engine_bullet", true},  // ...which serves engine_physics itself
      {"game_core", "engine_haptics", false},    {"game_util", "engine_core", true},
      {"game_core_tests", "engine_core", true},  // through two PUBLIC links
      {"engine_core", "game_core", false},
  };
  TargetGraph graph = Graph();
  for (const Case& c : cases) {
    EXPECT_EQ(graph.Allowed(c.target).contains(c.other), c.allowed)
        << c.target << " -> " << c.other;
  }
}

TEST_F(IncludeLayeringTest, FilesBelongToTheTargetsThatCompileThemOrTheirFolder) {
  struct Case {
    std::string file;
    std::string owner;
  };
  const std::vector<Case> cases = {
      {"game/core/game_settings.cpp", "game_core"},
      {"game/core/settings_local.h", "game_core"},
      {"game/util/math_util.h", "game_util"},
      {"tests/core/test_helper.h", "game_core_tests"},
  };
  TargetGraph graph = Graph();
  for (const Case& c : cases) {
    std::vector<const Target*> owners = graph.OwnersOf(kFixture / c.file);
    ASSERT_EQ(owners.size(), 1u) << c.file;
    EXPECT_EQ(owners[0]->name, c.owner) << c.file;
  }
  EXPECT_TRUE(graph.OwnersOf("/nowhere/file.h").empty());
}

TEST(IncludeLayeringGraphTest, ADamagedGraphFileIsReportedWithItsLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"target\ta\tSTATIC_LIBRARY\t/x\nbogus line\n", ":2: unknown record"},
      {"target\ta\tSTATIC_LIBRARY\t/x\nlink\ta\tb\n", ":2: unknown target b"},
      {"link\ta\tb\n", ":1: unknown target a"},
      {"target\ta\tSTATIC_LIBRARY\t/x\ntarget\ta\tEXECUTABLE\t/y\n", ":2: target listed twice"},
      {"", "no targets"},
  };
  fs::path dir = ScratchFolder("graph");
  for (const Case& c : cases) {
    fs::path file = dir / "include_graph.txt";
    std::ofstream(file) << c.text;
    try {
      TargetGraph::Load(file);
      ADD_FAILURE() << "loaded: " << c.text;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
    }
  }
  EXPECT_THROW(TargetGraph::Load(dir / "missing.txt"), std::runtime_error);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace layering
