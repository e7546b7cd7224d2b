// The physics settings asset: the game's own file, and bad input.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/assets/assets.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/scratch_dir.h"

namespace physics_test {
namespace {

namespace fs = std::filesystem;

// A variable that is set but empty counts as unset, so the path falls back to "assets" under the
// working directory.
fs::path AssetsRoot() {
  const char* env = std::getenv("CHOMPION_ROOT");
  return fs::path(env && *env ? env : ".") / "assets";
}

TEST(PhysicsAsset, TheGamesFileLoadsCleanAndNamesTheLayersTheGameUses) {
  engine::Engine e({.fixedDeltaTime = 0.02f, .randomSeed = 0, .logToConsole = false});
  // The capture has to exist before the settings are loaded, or errors logged during loading would
  // be missed.
  engine::LogCapture capture(e.GetLog());
  engine::Assets assets(AssetsRoot(), e.GetLog());
  engine::PhysicsWorld& physics = engine::InstallPhysics(e, engine::LoadPhysicsDef(assets));
  // The streamed message is evaluated when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
  for (const char* name : {"Default", "Ground", "Player", "Food", "Coins", "Boss", "Gate", "Ball",
                           "Obstacle", "Water"})
    EXPECT_GE(e.Layers().NameToLayer(name), 0) << name;
  // Looks names up at run time, so the checks below hold whatever slot order the file uses.
  auto layer = [&](const char* n) { return e.Layers().NameToLayer(n); };
  // The pairs the game relies on meeting.
  EXPECT_TRUE(physics.LayersCollide(layer("Coins"), layer("Boss")));
  EXPECT_TRUE(physics.LayersCollide(layer("Coins"), layer("Player")));
  EXPECT_TRUE(physics.LayersCollide(layer("Boss"), layer("Water")));
  EXPECT_TRUE(physics.LayersCollide(layer("Ball"), layer("Player")));
  EXPECT_TRUE(physics.LayersCollide(layer("Gate"), layer("Ground")));
  // The one pair here that must not meet, which shows that the file's ignore list reaches the
  // world and not just its layer names.
  EXPECT_FALSE(physics.LayersCollide(layer("Coins"), layer("Ground")));
  EXPECT_EQ(physics.Gravity(), glm::vec3(0, -9.81f, 0));
  // --check-assets sees the same file.
  engine::RegisterPhysicsAssets(assets);
  EXPECT_TRUE(assets.CheckAll().empty());
}

struct BadDef {
  const char* name;
  const char* json;
  // JSON paths in the order the loader reports them; the comparison is on whole vectors, so an
  // extra, missing or reordered error fails.
  std::vector<std::string> errorPaths;
  std::vector<std::string> layers;  // what the world names, slot by slot from 1
};

// Each case goes through the loader twice: once directly, to collect the error paths, and once
// through LoadPhysicsDef, to see which layers the world ends up with.
TEST(PhysicsAsset, BadEntriesAreReportedWithTheirPathAndLeftOut) {
  const BadDef cases[] = {
      {"first layer not Default", R"({"layers": ["Ground", "Player"]})", {"layers[0]"}, {"Player"}},
      {"a name twice",
       R"({"layers": ["Default", "Boss", "Boss", "Ball"]})",
       {"layers[2]"},
       {"Boss", "", "Ball"}},
      {"a pair naming an unknown layer",
       R"({"layers": ["Default", "Boss"], "ignoreCollisions": [["Boss", "Bos"]]})",
       {"ignoreCollisions[0][1]"},
       {"Boss"}},
      {"a pair of three",
       R"({"layers": ["Default", "A"], "ignoreCollisions": [["A", "A", "A"]]})",
       {"ignoreCollisions[0]"},
       {"A"}},
      {"a wrong type",
       R"({"layers": "Default", "solverIterations": 0})",
       {"layers", "solverIterations"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::ScratchDir scratch("physics-def");
    const fs::path& root = scratch.Path();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(root / "physics.json") << c.json;
    engine::Engine e({.fixedDeltaTime = 0.02f, .randomSeed = 0, .logToConsole = false});
    engine::LogCapture capture(e.GetLog());
    engine::Assets assets(root, e.GetLog());
    engine::AssetErrors errors;
    const engine::PhysicsDef* raw = assets.Load<engine::PhysicsDef>("physics", errors);
    // Bad entries do not make the load fail as a whole: a definition still comes back next to the
    // errors.
    ASSERT_NE(raw, nullptr);
    std::vector<std::string> paths;
    for (const auto& err : errors) {
      EXPECT_EQ(err.file, "physics.json");
      paths.push_back(err.jsonPath);
    }
    EXPECT_EQ(paths, c.errorPaths);
    engine::InstallPhysics(e, engine::LoadPhysicsDef(assets));
    // Slot 0 must be "Default" in each case, even when the file puts "Ground" there or gives no
    // usable list.
    EXPECT_EQ(e.Layers().LayerToName(0), "Default");
    // A rejected name leaves its slot empty and later names keep their index. With "Boss" given
    // twice, slot 2 is empty and "Ball" stays in slot 3. An empty expected list skips this loop.
    for (std::size_t i = 0; i < c.layers.size(); ++i)
      EXPECT_EQ(e.Layers().LayerToName(static_cast<int>(i + 1)), c.layers[i]);
  }
}

TEST(PhysicsAsset, AMissingFileFallsBackToTheDefaultLayerWithAnError) {
  engine::Engine e({.fixedDeltaTime = 0.02f, .randomSeed = 0, .logToConsole = false});
  engine::LogCapture capture(e.GetLog());
  test_support::ScratchDir scratch("physics-def");
  // The scratch folder exists but this subfolder was not created, so the read itself fails, unlike
  // the cases above where a file is read and then found wrong.
  engine::Assets assets(scratch / "no-such-folder", e.GetLog());
  engine::PhysicsDef def = engine::LoadPhysicsDef(assets);
  EXPECT_EQ(def.layers, std::vector<std::string>{"Default"});
  EXPECT_TRUE(capture.Contains("physics: cannot read \"physics.json\""));
}

}  // namespace
}  // namespace physics_test
