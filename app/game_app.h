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
  AppOptions options_;
  std::filesystem::path dataDir_;
  std::unique_ptr<engine::Engine> engine_;
  engine::Assets* assets_ = nullptr;
  engine::Templates* templates_ = nullptr;
  std::ofstream trace_;
  engine::WavWriter wav_;
  std::vector<EventObserver> observers_;
  bool quit_ = false;
};

}  // namespace app
