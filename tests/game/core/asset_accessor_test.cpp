/*
 * Tests how the single AssetAccessor is found. Instance() must build it from a template in the
 * resources folder, return the same object on later calls and leave it in the scene that outlives
 * level loads. The fixture lays out a scratch assets folder before it constructs the asset and
 * template modules on it, and a test writes its templates before the first Instance() call.
 */
#include "game/core/asset_accessor.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/assets/templates.h"

namespace game {
namespace {

namespace fs = std::filesystem;

class AssetAccessorTest : public ::testing::Test {
 protected:
  AssetAccessorTest() : e({.logToConsole = false}), capture(e.GetLog()) {
    // The process id keeps test processes that run at the same time from sharing this folder or
    // deleting each other's files.
    root = fs::temp_directory_path() / ("chompion-accessor-" + std::to_string(getpid()));
    fs::create_directories(root / "data");
    fs::create_directories(root / "templates/resources");
    const char* repo = std::getenv("CHOMPION_ROOT");
    // The accessor template refers to data/settings, so the real file has to be present in the
    // scratch root as well.
    fs::copy_file(fs::path(repo ? repo : ".") / "assets/data/settings.json",
                  root / "data/settings.json", fs::copy_options::overwrite_existing);
    assets = &e.SetModule(std::make_shared<engine::Assets>(root, e.GetLog()));
    e.SetModule(std::make_shared<engine::Templates>(e, *assets));
    RegisterGameSettingsTypes(e.Registry(), *assets);
    e.Scenes().CreateScene("2_Loading");
  }
  ~AssetAccessorTest() override { fs::remove_all(root); }

  void WriteAccessorTemplate(const std::string& name) {
    std::ofstream(root / "templates/resources" / (name + ".json")) << R"({
      "name": "AssetAccessor",
      "components": [ { "type": "AssetAccessor", "gameSettings": "data/settings" } ] })";
  }

  engine::Engine e;
  engine::LogCapture capture;
  fs::path root;
  engine::Assets* assets = nullptr;
};

TEST_F(AssetAccessorTest, InstanceComesFromTheResourcesAndLastsTheRun) {
  // This file sorts before the accessor's, so taking the first template found would give an object
  // without the component.
  std::ofstream(root / "templates/resources/a_other.json") << R"({ "name": "Other" })";
  WriteAccessorTemplate("b_asset_accessor");
  AssetAccessor* accessor = AssetAccessor::Instance();
  ASSERT_NE(accessor, nullptr);
  ASSERT_NE(accessor->GameSettings(), nullptr);
  EXPECT_EQ(accessor->GameSettings()->BossHealth(), 100);
  EXPECT_EQ(AssetAccessor::Instance(), accessor);
  EXPECT_EQ(&accessor->Owner().GetScene(), &e.Scenes().KeptScene());

  // A new level (a single load of another scene) keeps it.
  e.Scenes().CreateScene("2_Game");
  e.Step(0.02f);
  EXPECT_EQ(AssetAccessor::Instance(), accessor);
}

TEST_F(AssetAccessorTest, NoAccessorInTheResourcesIsAnError) {
  EXPECT_EQ(AssetAccessor::Instance(), nullptr);
  ASSERT_FALSE(capture.Errors().empty());
  EXPECT_EQ(capture.Errors().back(), "No AssetAccessor object found in any Resources folder");
}

}  // namespace
}  // namespace game
