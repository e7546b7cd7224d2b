/*
 * Holds one run of the game together: the constructor picks folders, save, clock and audio and
 * connects the game, Boot prepares the save and loads the first scene, Step advances one frame,
 * and Quit saves and closes the recordings. Focus changes, typed text and reloads become a
 * ReplayAction that is recorded and then applied by ApplyAction, the same function a replay uses,
 * so both runs take one path. During a replay the live entry points for these actions do nothing.
 * Recording and replay meet on frame numbers: an action carries the number of the step it
 * precedes.
 */
#include "app/game_app.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include <fmt/format.h>

#include "engine/audio/audio.h"
#include "engine/core/event_wrapper.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/ui_event_system.h"
#include "game/boot/connect_game.h"
#include "game/core/save_data_manager.h"
#include "game/flow/loading_scene_manager.h"

namespace app {

namespace fs = std::filesystem;

// The option wins, then a non-empty CHOMPION_ASSETS, then the folder in the source tree fixed at
// build time. LoadReplay and StartRecordingInput hash the folder this returns, so they must
// resolve it the same way as the constructor.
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
  // The last resort when no per-user folder is known; the system may clear it, so progress kept
  // there may not last.
  return fs::temp_directory_path() / "Chompion";
}

namespace {

// The save a replay starts from, in memory: the player's own is never touched.
std::shared_ptr<engine::PreferenceStore> ReplayStore(const ReplayHeader& header, engine::Log& log) {
  std::shared_ptr<engine::PreferenceStore> store = engine::PreferenceStore::OpenInMemory(log);
  for (const ReplaySaveValue& saved : header.save) {
    // The value is an int or a string, the two kinds that SaveSnapshot writes.
    if (const int* n = std::get_if<int>(&saved.value))
      store->SetInt(saved.key, *n);
    else
      store->SetString(saved.key, std::get<std::string>(saved.value));
  }
  return store;
}

// Copies the int and string entries into the form a replay header holds; ReplayStore is the
// reverse.
std::vector<ReplaySaveValue> SaveSnapshot(const engine::PreferenceStore& store) {
  std::vector<ReplaySaveValue> save;
  for (const std::string& key : store.Keys()) {
    switch (store.KindOf(key)) {
      case engine::PreferenceKind::Int:
        save.push_back({key, store.GetInt(key, 0)});
        break;
      case engine::PreferenceKind::String:
        save.push_back({key, store.GetString(key, "")});
        break;
      default:  // nothing, or what reads as the default anyway
        break;
    }
  }
  return save;
}

// Returns nothing when the file cannot be opened. An empty file gives an empty string: inserting
// its buffer sets the fail bit on text, which str() ignores. Binary mode keeps the bytes as they
// are.
std::optional<std::string> ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// The order matters: the data folder must exist before the log opens in it, the clock must be set
// before ConnectGame so the game sees the right date from the start, and the audio and input hooks
// come last because they look up modules on the connected engine.
GameApp::GameApp(const AppOptions& options, StoreAccess access,
                 std::unique_ptr<engine::AudioDevice> audio)
    : options_(options), replay_(options.replay) {
  engine_ = std::make_unique<engine::Engine>(
      engine::EngineDef{.fixedDeltaTime = 0.02f, .randomSeed = 0, .logToConsole = true});
  engine::Log& log = engine_->GetLog();
  dataDir_ = FindDataDir(options_);
  std::error_code ec;
  fs::create_directories(dataDir_, ec);
  // A folder that cannot be created is logged and construction goes on.
  if (ec) log.Errorf("app: cannot create the data folder {}: {}", dataDir_.string(), ec.message());
  log.OpenFile((dataDir_ / "chompion.log").string());
  if (!options_.verbose) log.SetConsoleEnabled(false);
  log.SetErrorEcho(true);
  OpenTrace();
  if (options_.now) {
    // The set time runs on with the run's own real time (game time headless).
    engine::Engine* e = engine_.get();
    // The cast drops the fraction, so 90.7 s into the run the clock reads start + 90 s. Unscaled
    // time is used so that a pause or slow motion does not hold the clock back.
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
    // The list is walked when an event is raised, so observers added after construction, as
    // RunHeadless does, are heard too. The callback holds this, so the GameApp has to stay at one
    // address.
    for (const auto& observer : observers_) observer(event, arg);
  };
  // A recorded or replayed run keeps its own clock: the start's local time
  // plus the game's unscaled time, so a date the game reads is the same both
  // times.
  if (replay_ || !options_.recordInputPath.empty()) {
    // When recording, Now() already goes through a clock set by the now option above, so a chosen
    // date ends up in the recording. In a replay the header's start replaces that clock
    // altogether.
    const std::int64_t start =
        replay_ ? replay_->header.startSeconds : engine_->GetTime().Now().ToSeconds();
    engine::Engine* e = engine_.get();
    engine_->GetTime().SetNowSource([e, start] {
      return engine::LocalDateTime::FromSeconds(
          start + static_cast<std::int64_t>(e->GetTime().unscaledTime));
    });
  }
  if (replay_) {
    // Replaces the file store chosen above, whatever access was asked for.
    def.store = game::GameDef::Store::Given;
    def.givenStore = ReplayStore(replay_->header, log);
    // Cleared first, so a replay whose header has no remote values runs without any.
    def.remoteConfigFile.clear();
    if (replay_->header.remoteConfig) {
      const fs::path remote = dataDir_ / "replay-remote-config.json";
      std::ofstream out(remote, std::ios::binary | std::ios::trunc);
      out << *replay_->header.remoteConfig;
      // Flushing here brings out a write error before the path is handed on; after a failure the
      // replay runs without a remote file.
      if (out.flush())
        def.remoteConfigFile = remote.string();
      else
        log.Errorf("app: cannot write the replay's remote values to {}", remote.string());
    }
  }
  game::ConnectedGame game = game::ConnectGame(*engine_, std::move(def));
  assets_ = game.assets;
  templates_ = game.templates;
  InstallAudioRecording();
  if (replay_) {
    if (auto* input = engine_->GetModule<engine::Input>()) input->SetReplay(replay_->input);
    log.Infof("app: replaying {} ({} frames)", options_.replayPath, replay_->lastFrame);
  }
}

// Quit does nothing if it has already run. The engine is destroyed here by hand, while the members
// its callbacks reach through this, such as the observers and the trace stream, still exist.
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
    // Writes one JSON object per line. The event name is quoted here but arg goes in unchanged, so
    // it must already be a JSON value. The doubled braces are fmt's escape for literal ones.
    trace_ << fmt::format("{{\"frame\": {}, \"time\": {:.4f}, \"event\": {}, \"arg\": {}}}\n",
                          e->GetTime().frameCount, e->GetTime().time, engine::trace::Quote(event),
                          arg);
  });
}

// Returns false before any scene loads when the build list is broken. The order of the names is
// the scene order, and index 0 is the scene loaded at the end.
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
    // The lambda runs on each load of the scene, long after this loop, so it holds build by value
    // and looks up the store at that time.
    entries.push_back({scene, [e, build](engine::Engine& engine, engine::Scene& target) {
                         if (auto* store = e->GetModule<engine::PreferenceStore>()) store->Flush();
                         build(engine, target);
                       }});
  }
  engine_->Scenes().SetBuildList(std::move(entries));
  // The jump and the accessibility options write to the save, so they come before
  // StartRecordingInput takes its snapshot; otherwise a replay would start from a different save.
  // All of it precedes LoadScene, which begins from stored progress.
  if (options_.level) StartAtLevel(*options_.level);
  TurnOnAccessibility();
  StartRecordingInput();
  engine_->Scenes().LoadScene(0);
  return true;
}

void GameApp::StartRecordingInput() {
  if (options_.recordInputPath.empty()) return;
  engine::Log& log = engine_->GetLog();
  ReplayHeader header;
  header.build = ThisBuildId();
  header.content = HashContentFolder(FindAssetsDir(options_));
  header.seed = options_.seed;
  header.ads = options_.ads;
  header.channel = options_.channel;
  header.debugMenu = options_.debugMenu;
  header.startSeconds = engine_->GetTime().Now().ToSeconds();
  // Recording while replaying passes on the header's values, since LoadReplay has cleared the
  // remote file option.
  if (replay_) {
    header.remoteConfig = replay_->header.remoteConfig;
  } else if (!options_.remoteConfig.empty()) {
    header.remoteConfig = ReadWholeFile(options_.remoteConfig);
    if (!header.remoteConfig) header.remoteConfig = "";  // the run saw no values either
  }
  if (auto* store = engine_->GetModule<engine::PreferenceStore>())
    header.save = SaveSnapshot(*store);
  // A recording that cannot be opened is logged and the game plays on without it. The recorder is
  // attached only afterwards, so no input arrives before the header.
  if (!inputRecording_.Open(options_.recordInputPath, header)) {
    log.Errorf("app: cannot write the input replay {}", options_.recordInputPath);
    return;
  }
  if (auto* input = engine_->GetModule<engine::Input>())
    input->SetRecorder([this](const engine::InputRecord& r) { inputRecording_.Input(r); });
  log.Infof("app: recording the input to {}", options_.recordInputPath);
}

// True once the last recorded frame has been stepped: with lastFrame 600, the loop stops when
// frameCount reaches 600.
bool GameApp::ReplayDone() const {
  return replay_ && engine_->GetTime().frameCount >= replay_->lastFrame;
}

void GameApp::RecordAction(ReplayAction action) {
  // Replaces the frame of 0 that callers pass. Example: at frameCount 41 the action is stamped 42,
  // and the replay's Step applies it just before stepping frame 42.
  action.frame = engine_->GetTime().frameCount + 1;  // it happens before the next step
  inputRecording_.Action(action);
}

void GameApp::PlayReplayActions(int frame) {
  // The widgets lay out for the recorded screen too (a window sets theirs
  // from its own drawable when it draws).
  const auto& input = replay_->input;
  auto* ui = engine_->GetModule<engine::UiEventSystem>();
  // Both cursors only move forward, so the lists must be in frame order. Input of other kinds is
  // passed over here, because the Input module received the whole list through SetReplay.
  for (; nextReplayScreen_ < input.size() && input[nextReplayScreen_].frame <= frame;
       ++nextReplayScreen_)
    if (ui && input[nextReplayScreen_].kind == engine::InputRecord::Kind::ScreenSize)
      ui->SetScreenSize(input[nextReplayScreen_].position);
  const auto& actions = replay_->actions;
  for (; nextReplayAction_ < actions.size() && actions[nextReplayAction_].frame <= frame;
       ++nextReplayAction_)
    ApplyAction(actions[nextReplayAction_]);
}

// Carries out one action, live or replayed, without recording it. Missing modules are skipped.
void GameApp::ApplyAction(const ReplayAction& action) {
  engine::Time& time = engine_->GetTime();
  auto* audio = engine_->GetModule<engine::Audio>();
  auto* ui = engine_->GetModule<engine::UiEventSystem>();
  switch (action.kind) {
    case ReplayActionKind::FocusLost:
      // A second loss would save the paused scale of 0, and regaining focus would then leave the
      // game frozen.
      if (focusPaused_) return;
      focusPaused_ = true;
      focusSavedScale_ = time.TimeScale();
      time.SetTimeScale(0.0f);
      if (audio) audio->SetPaused(true);
      // The player may not come back: what is queued goes to the disk now.
      if (auto* store = engine_->GetModule<engine::PreferenceStore>()) store->Flush();
      return;
    case ReplayActionKind::FocusGained:
      if (!focusPaused_) return;
      focusPaused_ = false;
      // Puts back the scale from before the pause, so slow motion at 0.5 resumes at 0.5 and not at
      // 1.
      time.SetTimeScale(focusSavedScale_);
      if (audio) audio->SetPaused(false);
      return;
    case ReplayActionKind::Text:
      if (ui) ui->TypeText(action.text);
      return;
    case ReplayActionKind::Backspace:
      if (ui) ui->Backspace();
      return;
    case ReplayActionKind::Submit:
      if (ui) ui->Submit();
      return;
    case ReplayActionKind::Reload:
      if (auto* loader = game::LoadingSceneManager::Instance(); loader && !loader->IsLoading())
        loader->LoadGameScene();
      return;
  }
}

void GameApp::SetFocus(bool focused) {
  if (replay_) return;
  ReplayAction action{0, focused ? ReplayActionKind::FocusGained : ReplayActionKind::FocusLost, {}};
  // The two flags are opposites when nothing has changed: a running game has focusPaused_ false,
  // so focused true returns here, while focused false matches it and goes on to pause.
  if (focused != focusPaused_) return;  // no change
  RecordAction(action);
  ApplyAction(action);
}

void GameApp::TypeText(const std::string& text) {
  if (replay_) return;
  ReplayAction action{0, ReplayActionKind::Text, text};
  RecordAction(action);
  ApplyAction(action);
}

// Handles Backspace and Enter for the focused input field. Without a focused field, or for another
// key, it returns before recording, so the recording holds only edits that had a target. The Text
// kind is a placeholder that both accepted keys replace.
void GameApp::EditEntry(engine::Key key) {
  if (replay_) return;
  auto* ui = engine_->GetModule<engine::UiEventSystem>();
  if (!ui || !ui->FocusedInputField()) return;
  ReplayAction action{0, ReplayActionKind::Text, {}};
  if (key == engine::Key::Backspace)
    action.kind = ReplayActionKind::Backspace;
  else if (key == engine::Key::Enter)
    action.kind = ReplayActionKind::Submit;
  else
    return;
  RecordAction(action);
  ApplyAction(action);
}

bool GameApp::ReloadLevel() {
  if (replay_) return false;
  auto* loader = game::LoadingSceneManager::Instance();
  // The same test that ApplyAction makes, done before recording, so a refused reload leaves no
  // action behind. True means that the reload was passed on.
  if (!loader || loader->IsLoading()) return false;
  RecordAction({0, ReplayActionKind::Reload, {}});
  ApplyAction({0, ReplayActionKind::Reload, {}});
  return true;
}

void GameApp::StartAtLevel(int level) {
  // A developer's jump: the stored level becomes N before the first level
  // loads, so play starts there and goes on from there.
  auto* store = engine_->GetModule<engine::PreferenceStore>();
  // When the write fails the run still starts, at whatever level the save holds.
  if (!store || !store->SetInt(game::save_keys::kCurrentLevel, level)) {
    engine_->GetLog().Errorf("app: cannot start at level {}: the save cannot be written", level);
    return;
  }
  engine_->GetLog().Infof("app: starting at level {}", level);
}

// Only switches options on: one left out of the list keeps its stored value. Each name is handled
// by itself, so a failed write does not stop the rest.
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
  // Needs the Audio module in place, so the constructor calls this after ConnectGame. A null
  // recorder means the device in use cannot capture the mix.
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

// Does nothing unless a recording is open. The sink is detached first so that no samples arrive
// during closing, and the totals are read before Close.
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
  // A peak of 1.0 is 0.0 dBFS and 0.5 is 20 * log10(0.5), about -6.0. Zero has no finite
  // logarithm, so it is reported as silence.
  const std::string peakText =
      peak > 0.0f ? fmt::format("{:.1f} dBFS", 20.0 * std::log10(peak)) : "silence";
  log.Infof("audio: recorded {:.1f} s to {}, peak {}, {} clipped samples", seconds,
            options_.recordAudioPath, peakText, clipped);
  if (clipped > 0) log.Warningf("audio: the mix clipped {} samples", clipped);
}

// Advances one frame. In a replay the caller's delta is replaced by the recorded one, and that
// frame's actions are applied before the engine steps, as they were when recorded.
void GameApp::Step(float realDeltaSeconds) {
  const int frame = engine_->GetTime().frameCount + 1;
  if (replay_) {
    realDeltaSeconds = replay_->DeltaFor(frame);
    PlayReplayActions(frame);
  }
  // Only a changed delta is written, so a steady 1/60 s adds no further entries. The comparison is
  // exact because even a tiny difference in delta could change the simulation.
  if (inputRecording_.IsOpen() && realDeltaSeconds != recordedDelta_) {
    inputRecording_.Delta(frame, realDeltaSeconds);
    recordedDelta_ = realDeltaSeconds;
  }
  // A physics query brings the world up to date with the scene, which can
  // change how the next step goes; the bot queries between frames. Every
  // frame starts up to date, so a run goes the same with or without the
  // bot's looks (a replay has none).
  if (auto* physics = engine_->GetModule<engine::PhysicsWorld>()) physics->SyncTransforms();
  engine_->Step(realDeltaSeconds);
  // Flushed every frame so that a crash leaves the trace complete up to the last finished step.
  if (trace_) trace_.flush();
}

// Runs once; the flag is set first, so the destructor's call after an explicit Quit returns at
// once. The engine quits before the flush, so anything stored while it shuts down still reaches
// the disk.
void GameApp::Quit() {
  if (quit_ || !engine_) return;
  quit_ = true;
  engine_->Quit();
  if (auto* store = engine_->GetModule<engine::PreferenceStore>()) {
    if (!store->Flush())
      engine_->GetLog().Error("app: some progress could not be saved before quitting");
  }
  FinishAudioRecording();
  if (inputRecording_.IsOpen()) {
    // The recorder is detached before End closes the recording with the final frame count, so no
    // input can follow the end mark.
    if (auto* input = engine_->GetModule<engine::Input>()) input->SetRecorder(nullptr);
    if (!inputRecording_.End(engine_->GetTime().frameCount))
      engine_->GetLog().Errorf("app: writing the input replay {} failed", options_.recordInputPath);
  }
}

}  // namespace app
