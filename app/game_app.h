#pragma once
// GameApp: the game on the engine. Builds the Engine, opens the data folder,
// the log file and the trace, has game::ConnectGame wire the game, points the
// build list at the scene files, and runs frames; the headless runner and the
// window front end both drive it.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app_options.h"
#include "app/input_replay.h"
#include "engine/assets/assets.h"
#include "engine/assets/templates.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/wav_file.h"
#include "engine/core/engine.h"

namespace app {

class GameApp {
 public:
  // Read-only opens the preference store without ever writing (the dumps).
  enum class StoreAccess { ReadWrite, ReadOnly };
  // `audio` is the sound device of a window; headless runs record instead.
  explicit GameApp(const AppOptions& options, StoreAccess access = StoreAccess::ReadWrite,
                   std::unique_ptr<engine::AudioDevice> audio = nullptr);
  ~GameApp();

  // Loads the build list and the first scene. False on a fatal content error.
  bool Boot();
  void Step(float realDeltaSeconds);
  // Runs the quit hooks (so nothing stored is lost) once.
  void Quit();

  // What the window front end and the runners do besides stepping, through
  // here so a recording holds it and a replay does it again. While a replay
  // plays, the live calls are ignored: the replay brings its own.
  // Losing focus pauses the game and its sound and flushes the save; gaining
  // it puts the time scale in force back.
  void SetFocus(bool focused);
  // Text typed into the focused entry (the debug menu's), its backspace and
  // its submit (Key::Backspace, Key::Enter; other keys are not edits).
  void TypeText(const std::string& text);
  void EditEntry(engine::Key key);
  // The headless runner's way out of a stuck level: the game scene again.
  bool ReloadLevel();
  bool Replaying() const { return replay_ != nullptr; }
  // The replay has stepped its last frame.
  bool ReplayDone() const;

  engine::Engine& GetEngine() { return *engine_; }
  engine::Assets& GetAssets() { return *assets_; }
  const AppOptions& Options() const { return options_; }
  const std::filesystem::path& DataDir() const { return dataDir_; }

  // Sees every raise of a game event hub's event (name, argument as JSON),
  // in every scene of the run; the trace file and the run summary use it.
  using EventObserver = std::function<void(const std::string& event, const std::string& argJson)>;
  void AddEventObserver(EventObserver observer) { observers_.push_back(std::move(observer)); }

  // The folder of authored content: --assets, $CHOMPION_ASSETS, else the
  // repository's assets/ folder.
  static std::filesystem::path FindAssetsDir(const AppOptions& options);
  // The save and log folder: --data-dir, else the per-user data folder.
  static std::filesystem::path FindDataDir(const AppOptions& options);

 private:
  void OpenTrace();
  void InstallAudioRecording();
  void FinishAudioRecording();
  void StartAtLevel(int level);
  void TurnOnAccessibility();
  void StartRecordingInput();
  void PlayReplayActions(int frame);
  void ApplyAction(const ReplayAction& action);
  void RecordAction(ReplayAction action);
  AppOptions options_;
  std::filesystem::path dataDir_;
  std::unique_ptr<engine::Engine> engine_;
  engine::Assets* assets_ = nullptr;
  engine::Templates* templates_ = nullptr;
  std::ofstream trace_;
  engine::WavWriter wav_;
  std::vector<EventObserver> observers_;
  bool quit_ = false;
  std::shared_ptr<const InputReplay> replay_;
  std::size_t nextReplayAction_ = 0;
  std::size_t nextReplayScreen_ = 0;
  ReplayWriter inputRecording_;
  float recordedDelta_ = -1.0f;
  // The time scale kept aside while the window has no focus.
  bool focusPaused_ = false;
  float focusSavedScale_ = 1.0f;
};

}  // namespace app
