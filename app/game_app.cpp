#include "app/game_app.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/animation/animation_system.h"
#include "engine/audio/audio.h"
#include "engine/camera/camera_system.h"
#include "engine/core/event_wrapper.h"
#include "engine/haptics/haptics.h"
#include "engine/input/input.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics_def.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/material_asset.h"
#include "engine/render/render_components.h"
#include "engine/services/remote_config.h"
#include "engine/spline/spline_component.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_event_system.h"
#include "game/core/dvr.h"
#include "game/core/event_trace.h"
#include "game/core/save_data_manager.h"
#include "game/services/ad_manager.h"
#include "game/services/sdk_manager.h"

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

  assets_ = &engine_->SetModule(std::make_shared<engine::Assets>(FindAssetsDir(options_), log));
  templates_ = &engine_->SetModule(std::make_shared<engine::Templates>(*engine_, *assets_));
  templates_->InstallChecker();
  OpenStore(access);
  FetchRemoteConfig();
  InstallModules(std::move(audio));
  InstallAudioRecording();
  game::ChannelSetup channel{options_.channel, options_.ads, dataDir_.string(), options_.seed};
  game::InstallChannelService(*engine_, channel);
  game::InstallAdService(*engine_, channel);
  RegisterGame(*engine_, *assets_);
  ConnectFlow(*engine_, dataDir_.string());
  InstallTrace();
}

void GameApp::InstallModules(std::unique_ptr<engine::AudioDevice> audio) {
  engine::Engine& e = *engine_;
  engine::Input& input = engine::InstallInput(e);
  // Widgets get the same finger the game reads: after the input module has
  // taken this frame's events, its pointer goes to the widget tree.
  engine::UiEventSystem& ui = engine::UiEventSystem::Install(e, {.screenSize = input.ScreenSize()});
  e.AddSystem(engine::FrameStage::Input, [&input, &ui] {
    ui.SetScreenSize(input.ScreenSize());
    if (input.GetPointerDown())
      ui.HandlePointer(engine::PointerAction::Down, input.PointerPosition());
    if (input.GetPointer() && !input.GetPointerDown())
      ui.HandlePointer(engine::PointerAction::Move, input.PointerPosition());
    if (input.GetPointerUp()) ui.HandlePointer(engine::PointerAction::Up, input.PointerPosition());
  });
  // Physics names the layers, which templates refer to: before any scene.
  engine::InstallPhysics(e, engine::LoadPhysicsDef(*assets_));
  engine::RegisterPhysicsAssets(*assets_);
  engine::InstallAnimation(e);
  engine::InstallCameras(e);
  engine::InstallParticles(e);
  engine::InstallAudio(e, std::move(audio));
  engine::InstallHaptics(e);
  auto& registry = e.Registry();
  engine::RegisterUiComponents(registry);
  engine::RegisterPhysicsComponents(registry);
  engine::RegisterRenderComponents(registry);
  engine::RegisterRenderAssets(*assets_);
  engine::RegisterSplineComponents(registry);
  engine::RegisterAnimationComponents(registry);
  engine::RegisterCameraComponents(registry);
  engine::RegisterParticleComponents(registry);
  engine::RegisterAudioComponents(registry);
  engine::RegisterAudioAssets(*assets_);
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

void GameApp::OpenStore(StoreAccess access) {
  engine::PreferenceStoreDef def;
  def.path = (dataDir_ / "prefs.db").string();
  def.access = access == StoreAccess::ReadOnly ? engine::PreferenceAccess::ReadOnly
                                               : engine::PreferenceAccess::ReadWrite;
  std::shared_ptr<engine::PreferenceStore> store =
      engine::PreferenceStore::Open(def, engine_->GetLog());
  if (store) engine_->SetModule(std::move(store));
}

void GameApp::FetchRemoteConfig() {
  // Read once per run, at start, before any scene asks for a value.
  auto keys = game::DVR::KnownKeys();
  engine::RemoteConfig config;
  if (!options_.remoteConfig.empty())
    config = engine::RemoteConfig::LoadFile(options_.remoteConfig, keys, engine_->GetLog());
  game::DVR::Fetch(config);
}

GameApp::~GameApp() {
  Quit();
  engine_.reset();
}

void GameApp::InstallTrace() {
  engine::Engine* e = engine_.get();
  if (!options_.tracePath.empty()) {
    trace_.open(options_.tracePath, std::ios::out | std::ios::trunc);
    if (!trace_)
      engine_->GetLog().Errorf("app: cannot write the trace file {}", options_.tracePath);
  }
  if (trace_) {
    AddEventObserver([this, e](const std::string& event, const std::string& arg) {
      trace_ << fmt::format("{{\"frame\": {}, \"time\": {:.4f}, \"event\": {}, \"arg\": {}}}\n",
                            e->GetTime().frameCount, e->GetTime().time, engine::trace::Quote(event),
                            arg);
    });
  }
  // One sink for the hubs; it fans out to whoever observes the run.
  engine_->SetModule(
      std::make_shared<game::EventTrace>([this](const std::string& event, const std::string& arg) {
        for (const auto& observer : observers_) observer(event, arg);
      }));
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
  for (const std::string& scene : names)
    entries.push_back({scene, templates_->SceneBuilder("scenes/" + scene)});
  engine_->Scenes().SetBuildList(std::move(entries));
  if (options_.level) StartAtLevel(*options_.level);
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

void GameApp::Step(float realDeltaSeconds) {
  engine_->Step(realDeltaSeconds);
  if (trace_) trace_.flush();
}

void GameApp::Quit() {
  if (quit_ || !engine_) return;
  quit_ = true;
  engine_->Quit();
  FinishAudioRecording();
}

}  // namespace app
