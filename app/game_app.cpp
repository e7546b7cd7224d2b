#include "app/game_app.h"

#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/event_wrapper.h"
#include "engine/prefs/preference_store.h"
#include "game/boot/connect_game.h"

namespace app {

namespace fs = std::filesystem;

fs::path GameApp::FindAssetsDir(const AppOptions& options) {
  if (!options.assetsDir.empty()) return options.assetsDir;
  if (const char* env = std::getenv("CHOMPION_ASSETS"); env && *env) return env;
  return fs::path(CHOMPION_SOURCE_DIR) / "assets";
}

fs::path GameApp::FindDataDir(const AppOptions& options) {
  if (!options.dataDir.empty()) return options.dataDir;
  // The per-user data folder, never the working directory.
  std::string dir = engine::DefaultDataDir();
  if (!dir.empty()) return dir;
  return fs::temp_directory_path() / "Chompion";
}

GameApp::GameApp(const AppOptions& options, StoreAccess access,
                 std::unique_ptr<engine::AudioDevice> audio)
    : options_(options) {
  engine_ = std::make_unique<engine::Engine>(
      engine::EngineDef{.fixedDeltaTime = 0.02f, .randomSeed = 0, .logToConsole = true});
  engine::Log& log = engine_->GetLog();
  dataDir_ = FindDataDir(options_);
  std::error_code ec;
  fs::create_directories(dataDir_, ec);
  if (ec) log.Errorf("app: cannot create the data folder {}: {}", dataDir_.string(), ec.message());
  log.OpenFile((dataDir_ / "chompion.log").string());
  if (!options_.verbose) log.SetConsoleEnabled(false);
  OpenTrace();

  game::GameDef def;
  def.assetsDir = FindAssetsDir(options_);
  def.dataDir = dataDir_;
  def.store = access == StoreAccess::ReadOnly ? game::GameDef::Store::FileReadOnly
                                              : game::GameDef::Store::File;
  def.remoteConfigFile = options_.remoteConfig;
  def.channel = {options_.channel, options_.ads, dataDir_.string(), options_.seed};
  def.audio = std::move(audio);
  // One sink for the hubs; it fans out to whoever observes the run.
  def.trace = [this](const std::string& event, const std::string& arg) {
    for (const auto& observer : observers_) observer(event, arg);
  };
  game::ConnectedGame game = game::ConnectGame(*engine_, std::move(def));
  assets_ = game.assets;
  templates_ = game.templates;
}

GameApp::~GameApp() {
  Quit();
  engine_.reset();
}

void GameApp::OpenTrace() {
  if (options_.tracePath.empty()) return;
  trace_.open(options_.tracePath, std::ios::out | std::ios::trunc);
  if (!trace_) {
    engine_->GetLog().Errorf("app: cannot write the trace file {}", options_.tracePath);
    return;
  }
  engine::Engine* e = engine_.get();
  AddEventObserver([this, e](const std::string& event, const std::string& arg) {
    trace_ << fmt::format("{{\"frame\": {}, \"time\": {:.4f}, \"event\": {}, \"arg\": {}}}\n",
                          e->GetTime().frameCount, e->GetTime().time, engine::trace::Quote(event),
                          arg);
  });
}

bool GameApp::Boot() {
  engine::AssetErrors errors;
  const auto* build = assets_->Json("scenes/build", &errors);
  if (!build || !build->contains("scenes") || !(*build)["scenes"].is_array()) {
    assets_->LogErrors(errors);
    engine_->GetLog().Error("app: assets/scenes/build.json needs a \"scenes\" array");
    return false;
  }
  std::vector<engine::SceneEntry> entries;
  for (const auto& name : (*build)["scenes"]) {
    std::string scene = name.get<std::string>();
    entries.push_back({scene, templates_->SceneBuilder("scenes/" + scene)});
  }
  engine_->Scenes().SetBuildList(std::move(entries));
  engine_->Scenes().LoadScene(0);
  return true;
}

void GameApp::Step(float realDeltaSeconds) {
  engine_->Step(realDeltaSeconds);
  if (trace_) trace_.flush();
}

void GameApp::Quit() {
  if (quit_ || !engine_) return;
  quit_ = true;
  engine_->Quit();
}

}  // namespace app
