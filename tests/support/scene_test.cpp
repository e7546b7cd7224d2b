/*
 * Gives tests a scratch asset folder and an engine connected to the game, and turns unexpected
 * logged errors into test failures. A test writes or copies assets, connects the engine with a
 * game definition, builds objects and steps frames. The engine, its log capture and the pointers
 * taken from the connected game are shared by the helpers, so those that use them need
 * ConnectEngine first. Errors pass through the capture, which is checked at teardown and again
 * whenever the engine shuts down.
 */
#include "tests/support/scene_test.h"

#include <algorithm>
#include <fstream>

#include "game/core/dvr.h"

namespace test_support {

namespace fs = std::filesystem;

int EventRecorder::Count(std::string_view name) const {
  int n = 0;
  for (const auto& e : events_)
    if (e.name == name) ++n;
  return n;
}

SceneTest::SceneTest(std::string_view label)
    : scratch(label), root(scratch / "assets"), dataDir(scratch / "data") {
  fs::create_directories(root);
  // The game's own layer names and collision matrix, in every scene.
  CopyAssets("physics.json");
  // Reset here as well as in the destructor, so a test starts from a reset whatever ran before it.
  game::DVR::Reset();
}

SceneTest::~SceneTest() {
  ShutdownEngine();
  game::DVR::Reset();
}

void SceneTest::TearDown() {
  CheckErrors();
}

// Does nothing without a capture or with the flag off, and then the errors stay captured.
// Otherwise it clears them afterwards, so the check during shutdown does not report the same ones
// again.
void SceneTest::CheckErrors() {
  if (!capture || !failOnUnexpectedErrors) return;
  for (const auto& error : capture->Errors()) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    const bool expected =
        std::any_of(expectedErrorPrefixes.begin(), expectedErrorPrefixes.end(),
                    [&error](const std::string& prefix) { return error.rfind(prefix, 0) == 0; });
    if (!expected) ADD_FAILURE() << "unexpected error: " << error;
  }
  capture->Clear();
}

void SceneTest::Write(const std::string& relative, const nlohmann::json& json) const {
  Write(relative, json.dump(2));
}

void SceneTest::Write(const std::string& relative, const std::string& text) const {
  fs::path file = root / relative;
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// Returns the asset folder to the state the constructor left it in; the data folder is not
// touched.
void SceneTest::ResetAssets() const {
  fs::remove_all(root);
  fs::create_directories(root);
  CopyAssets("physics.json");
}

void SceneTest::CopyAssets(const std::string& relative) const {
  const fs::path from = RepoRoot() / "assets" / relative;
  const fs::path to = root / relative;
  // The copy does not create missing parent folders, so a nested path needs them made first.
  fs::create_directories(to.parent_path());
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

game::GameDef SceneTest::MakeGameDef() {
  game::GameDef def;
  def.assetsDir = root;
  def.dataDir = dataDir;
  def.store = game::GameDef::Store::InMemory;
  def.remoteValues = game::GameDef::RemoteValues::Keep;
  // The callback holds this fixture's address, so the definition must not be used after the
  // fixture is gone.
  def.trace = [this](const std::string& event, const std::string& arg) {
    recorder.Record(event, arg);
  };
  return def;
}

void SceneTest::ConnectEngine(game::GameDef def) {
  // Ends any earlier engine first, so a test can connect again, for example to restart on the same
  // data folder.
  ShutdownEngine();
  engine = std::make_unique<engine::Engine>(engineDef);
  // Created before the game connects, so errors logged while connecting are captured too.
  capture = std::make_unique<engine::LogCapture>(engine->GetLog());
  game::ConnectedGame game = game::ConnectGame(*engine, std::move(def));
  assets = game.assets;
  templates = game.templates;
  store = game.store;
  analytics = game.analytics;
  for (const auto& hook : game.emptyHooks) ADD_FAILURE() << "empty hook " << hook;
  // The boot check's own errors are reported above.
  if (!game.emptyHooks.empty()) capture->Clear();
}

// The order matters: Quit may still log, so errors are checked after it, and the capture goes
// before the engine whose log it was made from. Without an engine it returns at once, so repeated
// calls do no harm.
void SceneTest::ShutdownEngine() {
  if (!engine) return;
  engine->Quit();
  CheckErrors();
  capture.reset();
  engine.reset();
  assets = nullptr;
  templates = nullptr;
  store = nullptr;
  analytics = nullptr;
}

engine::Scene& SceneTest::CreateGameScene(const std::string& name) {
  engine::Scene& scene = engine->Scenes().CreateScene(name);
  engine->Scenes().SetActiveScene(scene);
  return scene;
}

// Resolve errors become test failures, but the accessor is returned all the same.
game::AssetAccessor& SceneTest::AddSettingsAccessor(engine::GameObject& object) {
  auto& accessor = object.AddComponent<game::AssetAccessor>();
  accessor.gameSettings.SetPath(std::string(game::kGameSettingsPath));
  engine::AssetErrors errors;
  accessor.gameSettings.Resolve(*assets, errors);
  for (const auto& e : errors) ADD_FAILURE() << e.ToString();
  return accessor;
}

game::SaveDataManager& SceneTest::AddSaveData(engine::GameObject& object,
                                              const game::AssetAccessor& accessor) {
  auto& save = object.AddComponent<game::SaveDataManager>();
  save.Bind(*store, engine->GetLog(), accessor.GameSettings());
  return save;
}

engine::GameObject& SceneTest::Place(const std::string& name, const nlohmann::json& node,
                                     glm::vec3 position) {
  // The name "crate" is written to templates/test/placed_crate.json and instantiated by that path
  // without the extension. Using a name again overwrites its file.
  const std::string path = "templates/test/placed_" + name;
  Write(path + ".json", node);
  engine::InstantiateOptions options;
  options.position = position;
  engine::GameObject* object = engine::Instantiate(*engine, path, options);
  EXPECT_NE(object, nullptr) << name;
  return *object;
}

void SceneTest::StepFrames(int frames, float dt) {
  for (int i = 0; i < frames; ++i) engine->Step(dt);
}

// Checks before each step and once more after the last: with maxFrames 3 that is up to three steps
// and four checks, and with 0 a single check.
bool SceneTest::StepUntil(const std::function<bool()>& done, int maxFrames, float dt) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    engine->Step(dt);
  }
  return done();
}

// Hands the errors to the test and clears them, so CheckErrors will not report them later.
std::vector<std::string> SceneTest::TakeErrors() {
  if (!capture) return {};
  auto errors = capture->Errors();
  capture->Clear();
  return errors;
}

}  // namespace test_support
