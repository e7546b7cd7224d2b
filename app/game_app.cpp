#include "app/game_app.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/audio/audio.h"
#include "engine/core/event_wrapper.h"
#include "engine/prefs/preference_store.h"
#include "game/boot/connect_game.h"
#include "game/core/save_data_manager.h"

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
  log.SetErrorEcho(true);
  OpenTrace();
  if (options_.now) {
    // The set time runs on with the run's own real time (game time headless).
    engine::Engine* e = engine_.get();
    const std::int64_t start = options_.now->ToSeconds();
    engine_->GetTime().SetNowSource([e, start] {
      return engine::LocalDateTime::FromSeconds(
          start + static_cast<std::int64_t>(e->GetTime().unscaledTime));
    });
  }

  game::GameDef def;
  def.assetsDir = FindAssetsDir(options_);
  def.dataDir = dataDir_;
  def.store = access == StoreAccess::ReadOnly ? game::GameDef::Store::FileReadOnly
                                              : game::GameDef::Store::File;
  def.remoteConfigFile = options_.remoteConfig;
  def.channel = {options_.channel, options_.ads, dataDir_.string(), options_.seed};
  def.audio = std::move(audio);
  def.debugMenu = options_.debugMenu;
  def.reviewService.outcome = options_.review;
  // One sink for the hubs; it fans out to whoever observes the run.
  def.trace = [this](const std::string& event, const std::string& arg) {
    for (const auto& observer : observers_) observer(event, arg);
  };
  game::ConnectedGame game = game::ConnectGame(*engine_, std::move(def));
  assets_ = game.assets;
  templates_ = game.templates;
  InstallAudioRecording();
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
  std::vector<std::string> names = engine::ReadBuildList(*assets_, errors);
  if (!errors.empty()) {
    assets_->LogErrors(errors);
    engine_->GetLog().Error("app: the build list is broken; the game cannot start");
    return false;
  }
  std::vector<engine::SceneEntry> entries;
  engine::Engine* e = engine_.get();
  for (const std::string& scene : names) {
    // A scene load starts from saved progress: what is queued is on disk first.
    auto build = templates_->SceneBuilder("scenes/" + scene);
    entries.push_back({scene, [e, build](engine::Engine& engine, engine::Scene& target) {
                         if (auto* store = e->GetModule<engine::PreferenceStore>()) store->Flush();
                         build(engine, target);
                       }});
  }
  engine_->Scenes().SetBuildList(std::move(entries));
  if (options_.level) StartAtLevel(*options_.level);
  TurnOnAccessibility();
  engine_->Scenes().LoadScene(0);
  return true;
}

void GameApp::StartAtLevel(int level) {
  // A developer's jump: the stored level becomes N before the first level
  // loads, so play starts there and goes on from there.
  auto* store = engine_->GetModule<engine::PreferenceStore>();
  if (!store || !store->SetInt(game::save_keys::kCurrentLevel, level)) {
    engine_->GetLog().Errorf("app: cannot start at level {}: the save cannot be written", level);
    return;
  }
  engine_->GetLog().Infof("app: starting at level {}", level);
}

void GameApp::TurnOnAccessibility() {
  if (options_.accessibility.empty()) return;
  auto* store = engine_->GetModule<engine::PreferenceStore>();
  for (const std::string& name : options_.accessibility) {
    const auto option = game::ParseAccessibilityOption(name);
    if (!option) continue;  // the command line refuses unknown names
    if (!store || !store->SetInt(game::AccessibilityKey(*option), 1)) {
      engine_->GetLog().Errorf("app: cannot turn on {}: the save cannot be written", name);
      continue;
    }
    engine_->GetLog().Infof("app: accessibility option {} is on", name);
  }
}

void GameApp::InstallAudioRecording() {
  if (options_.recordAudioPath.empty()) return;
  engine::Log& log = engine_->GetLog();
  engine::RecordingAudioDevice* recorder = engine_->GetModule<engine::Audio>()->Recorder();
  if (!recorder) {
    log.Warning("app: --record-audio records headless runs; this run plays through the sound card");
    return;
  }
  std::string error;
  if (!wav_.Open(options_.recordAudioPath, engine::AudioClip::kSampleRate, &error)) {
    log.Errorf("app: --record-audio: {}", error);
    return;
  }
  recorder->SetMixOutput([this](std::span<const float> samples) { wav_.Write(samples); });
}

void GameApp::FinishAudioRecording() {
  if (!wav_.IsOpen()) return;
  if (auto* audio = engine_->GetModule<engine::Audio>())
    if (auto* recorder = audio->Recorder()) recorder->SetMixOutput(nullptr);
  const double seconds = static_cast<double>(wav_.SampleCount()) / engine::AudioClip::kSampleRate;
  const float peak = wav_.Peak();
  const long long clipped = wav_.ClippedSamples();
  engine::Log& log = engine_->GetLog();
  if (!wav_.Close()) {
    log.Errorf("app: --record-audio: writing {} failed", options_.recordAudioPath);
    return;
  }
  const std::string peakText =
      peak > 0.0f ? fmt::format("{:.1f} dBFS", 20.0 * std::log10(peak)) : "silence";
  log.Infof("audio: recorded {:.1f} s to {}, peak {}, {} clipped samples", seconds,
            options_.recordAudioPath, peakText, clipped);
  if (clipped > 0) log.Warningf("audio: the mix clipped {} samples", clipped);
}

void GameApp::Step(float realDeltaSeconds) {
  engine_->Step(realDeltaSeconds);
  if (trace_) trace_.flush();
}

void GameApp::Quit() {
  if (quit_ || !engine_) return;
  quit_ = true;
  engine_->Quit();
  if (auto* store = engine_->GetModule<engine::PreferenceStore>()) {
    if (!store->Flush())
      engine_->GetLog().Error("app: some progress could not be saved before quitting");
  }
  FinishAudioRecording();
}

}  // namespace app
