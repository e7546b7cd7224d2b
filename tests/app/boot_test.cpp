/*
 * Starts the game in two ways, inside the test process through GameApp and as the real binary
 * through a shell, and checks what a start, a reload and an exit leave behind. The in-process
 * tests boot on a scratch folder, step ten frames to get from the preload scene to the game scene,
 * and then look at the scenes, the event hub or the stored preferences. Saves are checked by
 * opening the store file a second time, so queued values do not show. The command line tests judge
 * the binary by its exit code, its output and the files it writes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_app.h"
#include "engine/base/log.h"
#include "engine/prefs/preference_store.h"
#include "game/core/game_events.h"
#include "game/flow/loading_scene_manager.h"

#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder of this run's own, kept until the test binary exits.
fs::path TempDir(const std::string& name) {
  // Static, so the folders outlive the call that returns their path. Adding to the end of a deque
  // leaves the elements already in it where they are, so no ScratchDir is moved or copied as the
  // list grows.
  static std::deque<test_support::ScratchDir> dirs;
  return dirs.emplace_back("app-" + name).Path();
}

// Runs the command through the shell and returns its output with stderr mixed in. The exit code is
// -1 when the pipe cannot be opened or the process did not exit by itself, for example when a
// signal ended it.
std::string RunCommand(const std::string& command, int& exitCode) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  char buffer[4096];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
  int status = pipe ? pclose(pipe) : -1;
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

TEST(Boot, PreloadThenLoadingSceneThenTheGameSceneAdditiveAndActive) {
  app::AppOptions options;
  options.headless = true;
  options.dataDir = TempDir("boot").string();
  app::GameApp game(options);
  ASSERT_TRUE(game.Boot());
  auto& scenes = game.GetEngine().Scenes();
  EXPECT_EQ(scenes.ActiveScene()->Name(), "0_Preload");
  for (int i = 0; i < 10; ++i) game.Step(1.0f / 60.0f);
  ASSERT_NE(scenes.SceneByBuildIndex(2), nullptr);
  ASSERT_NE(scenes.SceneByName("2_Game"), nullptr);
  EXPECT_EQ(scenes.ActiveScene()->Name(), "2_Game");
  EXPECT_EQ(scenes.SceneByName("0_Preload"), nullptr);  // the loading scene was a single load
  ASSERT_NE(game::GameEvents::SceneInstance(), nullptr);
  ASSERT_NE(game::GameSessionEvents::SceneInstance(), nullptr);
  EXPECT_EQ(game.GetEngine().GetLog().ErrorCount(), 0);
}

TEST(Boot, ReloadingTheGameSceneReplacesItsHubAndDropsItsListeners) {
  app::AppOptions options;
  options.dataDir = TempDir("reload").string();
  app::GameApp game(options);
  ASSERT_TRUE(game.Boot());
  for (int i = 0; i < 10; ++i) game.Step(1.0f / 60.0f);
  auto* hub = game::GameEvents::SceneInstance();
  ASSERT_NE(hub, nullptr);
  int calls = 0;
  // Counts calls on the first hub. If that hub or its listener list lived through the reload, the
  // Invoke near the end would raise the count to 1.
  hub->onLevelComplete.AddListener(nullptr, [&calls] { ++calls; });
  // A Ref turns false once its object is destroyed, which the raw pointer cannot show. Comparing
  // addresses would not do either, since a new hub may be given the old one's memory.
  engine::Ref<game::GameEvents> oldHub(hub);
  auto* loader = game::LoadingSceneManager::Instance();
  ASSERT_NE(loader, nullptr);
  loader->LoadGameScene();
  loader->LoadGameScene();  // ignored while the first load runs
  for (int i = 0; i < 10; ++i) game.Step(1.0f / 60.0f);
  EXPECT_FALSE(oldHub);
  auto* fresh = game::GameEvents::SceneInstance();
  ASSERT_NE(fresh, nullptr);
  fresh->onLevelComplete.Invoke();
  EXPECT_EQ(calls, 0);
  // One load from the boot and one from the two calls above, so 2; a count of 3 would mean the
  // second call was not ignored.
  EXPECT_EQ(loader->GameSceneLoads(), 2);
}

// What another process (a dump of the save, the game after a kill) finds in
// the store file right now.
int StoredOnDisk(const fs::path& dataDir, const char* key) {
  // Opens its own read-only store on the same file, so values still queued in the running game
  // stay out of sight. A key that is not in the file reads as -1, which is why the probe values
  // are 1 and 2.
  engine::Log log;
  log.SetConsoleEnabled(false);
  engine::PreferenceStoreDef def;
  def.path = (dataDir / engine::kPreferenceFileName).string();
  def.access = engine::PreferenceAccess::ReadOnly;
  return engine::PreferenceStore::Open(def, log)->GetInt(key, -1);
}

// A save made in the middle of a frame waits for the frame's end; a scene
// build and the quit must not leave it waiting, or a kill right after them
// loses it.
TEST(Boot, QueuedSavesReachTheDiskBeforeASceneIsBuiltAndAtQuit) {
  app::AppOptions options;
  options.headless = true;
  options.dataDir = TempDir("saves").string();
  app::GameApp game(options);
  ASSERT_TRUE(game.Boot());
  for (int i = 0; i < 10; ++i) game.Step(1.0f / 60.0f);
  auto* store = game.GetEngine().GetModule<engine::PreferenceStore>();
  ASSERT_NE(store, nullptr);
  ASSERT_FALSE(store->IsInMemory());

  // No Step follows before the file is read, so the frame has not ended and the value must still
  // be waiting.
  ASSERT_TRUE(store->SetInt("SaveProbe", 1));
  EXPECT_EQ(StoredOnDisk(options.dataDir, "SaveProbe"), -1) << "queued until the frame ends";
  auto& scenes = game.GetEngine().Scenes();
  // Again no frame is stepped between the two reads, so only this LoadScene call can have brought
  // the value to the disk.
  ASSERT_NE(
      scenes.LoadScene(scenes.BuildIndexOf("1_Splash"), {.mode = engine::LoadSceneMode::Additive}),
      nullptr);
  EXPECT_EQ(StoredOnDisk(options.dataDir, "SaveProbe"), 1) << "flushed before the scene was built";

  // A new value, so the 1 written earlier cannot pass for the flush at quit.
  ASSERT_TRUE(store->SetInt("SaveProbe", 2));
  game.Quit();
  EXPECT_EQ(StoredOnDisk(options.dataDir, "SaveProbe"), 2) << "flushed at quit";
  EXPECT_EQ(game.GetEngine().GetLog().ErrorCount(), 0);
}

TEST(CommandLine, HeadlessFramesExitCleanlyAndWriteTheLogToTheDataDir) {
  fs::path dir = TempDir("cli");
  int code = 0;
  RunCommand(std::string(CHOMPION_BINARY) + " --headless --frames 100 --data-dir " + dir.string() +
                 " --trace " + (dir / "t.jsonl").string(),
             code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(fs::exists(dir / "chompion.log"));
  EXPECT_TRUE(fs::exists(dir / "t.jsonl"));
}

TEST(CommandLine, CheckAssetsReportsABrokenFileWithItsPath) {
  fs::path dir = TempDir("check");
  // Works on a copy, so the broken template never lands in the source tree.
  fs::copy(fs::path(CHOMPION_SOURCE_DIR) / "assets", dir / "assets", fs::copy_options::recursive);
  fs::create_directories(dir / "assets" / "templates");
  std::ofstream(dir / "assets" / "templates" / "broken.json")
      << R"({"name": "Broken", "components": [{"type": "NoSuchComponent"}]})";
  int code = 0;
  std::string out = RunCommand(std::string(CHOMPION_BINARY) + " --check-assets --assets " +
                                   (dir / "assets").string() + " --data-dir " + dir.string(),
                               code);
  EXPECT_NE(code, 0);
  EXPECT_NE(out.find("templates/broken.json: components[0].type: unknown component type "
                     "\"NoSuchComponent\""),
            std::string::npos)
      << out;

  // The same check without the broken copy must pass, which shows that the failure above came from
  // the added file and not from the shipped assets.
  std::string clean =
      RunCommand(std::string(CHOMPION_BINARY) + " --check-assets --data-dir " + dir.string(), code);
  EXPECT_EQ(code, 0) << clean;
}

}  // namespace
