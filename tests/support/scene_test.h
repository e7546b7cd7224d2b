#pragma once
// SceneTest: the base of the game's scene tests. Each test gets a scratch
// assets folder (`root`, holding a copy of the game's physics.json) and a
// scratch data folder, and an engine wired by
// game::ConnectGame exactly as the shipped game is, with the stand-ins a test
// needs set through the documented fields of game::GameDef (see
// MakeGameDef). It records every hub event, captures the log, and fails the
// test on any logged error the test did not take with TakeErrors.
//
//   class MyScene : public test_support::SceneTest {};
//   TEST_F(MyScene, Works) {
//     Write("data/settings.json", ...);
//     ConnectEngine();
//     CreateGameScene();
//     ...
//   }
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/assets/templates.h"
#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/prefs/preference_store.h"
#include "game/boot/connect_game.h"
#include "game/core/asset_accessor.h"
#include "game/core/save_data_manager.h"
#include "tests/support/scratch_dir.h"

namespace test_support {

// Every raise of a game event hub's event, in order.
struct RecordedEvent {
  std::string name;
  std::string arg;  // as JSON; "null" for none
};

class EventRecorder {
 public:
  void Record(const std::string& name, const std::string& arg) { events_.push_back({name, arg}); }
  const std::vector<RecordedEvent>& Events() const { return events_; }
  int Count(std::string_view name) const;
  void Clear() { events_.clear(); }

 private:
  std::vector<RecordedEvent> events_;
};

class SceneTest : public ::testing::Test {
 public:
  explicit SceneTest(std::string_view label = "scene");
  ~SceneTest() override;
  // Errors a test expects are taken with TakeErrors; any other fails it.
  void TearDown() override;

  // --- Content in the scratch assets folder ---
  void Write(const std::string& relative, const nlohmann::json& json) const;
  void Write(const std::string& relative, const std::string& text) const;
  // Empties the assets folder for a table's next case, keeping physics.json.
  void ResetAssets() const;
  // Copies a file or folder of the repository's assets/ to the same place.
  void CopyAssets(const std::string& relative) const;

  // --- The engine ---
  // A scene test's defaults: the scratch folders, an in-memory store, the
  // remote values as the test set them, every hub event to `recorder`.
  game::GameDef MakeGameDef();
  // A fresh engine wired by ConnectGame. Fails the test if a required hook
  // is empty. A second call replaces the engine (a restart).
  void ConnectEngine(game::GameDef def);
  void ConnectEngine() { ConnectEngine(MakeGameDef()); }
  // Quits and drops the engine (and the log capture, so teardown checks it first).
  void ShutdownEngine();
  // An empty scene made active.
  engine::Scene& CreateGameScene(const std::string& name = "2_Game");
  // An AssetAccessor on `object` with the game's settings resolved; a
  // resolve error fails the test.
  game::AssetAccessor& AddSettingsAccessor(engine::GameObject& object);
  // A SaveDataManager on `object`, bound to the test's store and settings.
  game::SaveDataManager& AddSaveData(engine::GameObject& object,
                                     const game::AssetAccessor& accessor);
  // Writes `node` as the template templates/test/placed_<name> and copies
  // it into the active scene at `position`.
  engine::GameObject& Place(const std::string& name, const nlohmann::json& node,
                            glm::vec3 position = glm::vec3(0.0f));

  // --- Stepping ---
  void StepFrames(int frames, float dt = kFrame);
  // Steps until `done` (checked before each frame); false after maxFrames.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 600, float dt = kFrame);

  // --- The log ---
  std::vector<std::string> TakeErrors();

  static constexpr float kFrame = 1.0f / 60.0f;

  ScratchDir scratch;
  std::filesystem::path root;     // the assets folder
  std::filesystem::path dataDir;  // the data folder (statistics, analytics, a store file)
  engine::EngineDef engineDef{.fixedDeltaTime = 0.02f, .randomSeed = 0, .logToConsole = false};
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::LogCapture> capture;
  engine::Assets* assets = nullptr;
  engine::Templates* templates = nullptr;
  engine::PreferenceStore* store = nullptr;
  game::AnalyticsService* analytics = nullptr;
  EventRecorder recorder;
  // Off only for a test about errors that takes none of them itself.
  bool failOnUnexpectedErrors = true;
  // Errors beginning with one of these come from a piece the fixture's scene
  // leaves out on purpose (say "LevelManager:" in a scene without a level
  // generator); they do not fail the test. Keep the list as short as it can be.
  std::vector<std::string> expectedErrorPrefixes;

 private:
  void CheckErrors();
};

}  // namespace test_support
