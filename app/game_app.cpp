#include "app/game_app.h"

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

  assets_ = &engine_->SetModule(std::make_shared<engine::Assets>(FindAssetsDir(options_), log));
  templates_ = &engine_->SetModule(std::make_shared<engine::Templates>(*engine_, *assets_));
  templates_->InstallChecker();
  OpenStore(access);
  FetchRemoteConfig();
  InstallModules(std::move(audio));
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
