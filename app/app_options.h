#pragma once
// The command line, as a plain struct. See the README for each option.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/time.h"
#include "engine/services/review_service.h"

namespace app {

struct InputReplay;

struct AppOptions {
  bool headless = false;
  bool bot = false;
  int frames = -1;  // -1: run until done (the bot's levels) or closed
  int levels = 1;
  std::optional<int> level;  // --level N: play or dump this level number
  float botSkill = 0.8f;
  bool botRv = true;
  bool botDevcode = false;  // --bot-devcode: the bot opens the debug menu and jumps to level 25
  bool debugMenu = false;   // --debug-menu (implied by --bot-devcode)
  bool botShop = false;     // --bot-shop: the bot shops on the main menu between levels
  int seed = 1;
  std::string dataDir;    // "" = the per-user data folder
  std::string assetsDir;  // "" = the assets folder beside the build
  std::string remoteConfig;
  std::string channel = "default";
  std::string ads = "always";
  std::string tracePath;
  std::string recordAudioPath;  // headless: the mix of every sound played, as a WAV file
  std::string screenshotPath;
  std::string reportPath;     // --report: the balance report (JSON) of a headless run
  std::string reportPngPath;  // --report-png: its plot
  // --report-analytics: the publisher analytics file to summarise
  std::string reportAnalyticsPath;
  bool checkAssets = false;
  bool dumpLevel = false;
  bool dumpSave = false;
  bool dumpRemote = false;
  bool verbose = false;
  // --now: the local date-time the run's clock starts at (it then runs on
  // with the run's real time); nothing: the system clock.
  std::optional<engine::LocalDateTime> now;
  // --review: how the local review service answers.
  engine::ReviewOutcome review;
  // --accessibility: options turned on in the save at start, as the player
  // would on the settings panel (their command-line names).
  std::vector<std::string> accessibility;
  std::string recordInputPath;     // --record-input: every input event of the run, to replay it
  std::string replayPath;          // --replay: play a recorded run's input again
  std::string glQuality = "high";  // --gl-quality low: no multisampling, no shadow map
  std::string gl = "core";         // --gl es: an OpenGL ES 3.0 context, as on a phone
  // The replay read from replayPath before anything runs (Run reads it).
  std::shared_ptr<const InputReplay> replay;
};

// Parses argv. Returns an exit code when the program should stop at once
// (help, or bad arguments with the message printed), else nothing.
std::optional<int> ParseOptions(int argc, char** argv, AppOptions& options);

}  // namespace app
