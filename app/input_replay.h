#pragma once
// Input replays: a run's input, frame by frame, in a text file, so the run can
// be played again and goes exactly the same way (its --trace byte for byte).
// A player's bug report is such a file: `--record-input FILE` writes one,
// `--replay FILE` plays it, headless or in a window.
//
// The file is UTF-8 text, one record a line, fields split by one space;
// texts are JSON strings. The header comes first, then "input", then the
// frames in order, then "end":
//
//   chompion-input-replay 1          format version
//   build 3f2dba3                    the game build that recorded it
//   content 9c1e0d2a77b4f015         hash of the content folder it ran on
//   seed 7                           --seed (the ad service's flaky draws)
//   ads always                       --ads
//   channel "default"                --channel
//   debug-menu false                 --debug-menu
//   start 1798000000                 local date-time at the start, in seconds
//   remote null                      the --remote-config file's text, or null
//   save ["CurrentLevel", 3]         the save at the start: one key each, an
//   save ["Name", "text"]            integer or a text
//   input
//   dt 1 0.016666668                 frame 1 and on step this many real seconds
//   screen 1 540 960                 the screen's pixels from this frame
//   down 12 0 270 480                pointer down: frame, pointer id, x, y
//   move 13 0 271.5 480              pointer move
//   up 14 0 271.5 480                pointer up
//   key-down 20 back                 key down / key-up: frame, key name
//   release 30                       focus lost: pointer and keys let go
//   focus 30 lost                    the window lost (or "gained") focus
//   text 41 "abc"                    typed into the focused entry
//   edit 41 backspace                the focused entry's backspace or submit
//   reload 5000                      the runner reloaded a stuck level
//   end 6000                         the run's last frame
//
// Frames are the engine's frame numbers (the first step is frame 1); events
// are those the input stage applied in that frame, in the order applied.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/input/input.h"

namespace app {

inline constexpr int kReplayFormatVersion = 1;

// A value of the save at the start of the run.
struct ReplaySaveValue {
  std::string key;
  std::variant<int, std::string> value;
  bool operator==(const ReplaySaveValue&) const = default;
};

// What the run needs besides its input to go the same way again.
struct ReplayHeader {
  std::string build;
  std::string content;
  int seed = 1;
  std::string ads = "always";
  std::string channel = "default";
  bool debugMenu = false;
  std::int64_t startSeconds = 0;
  std::optional<std::string> remoteConfig;
  std::vector<ReplaySaveValue> save;
};

// What happens between frames outside the input module.
enum class ReplayActionKind { FocusLost, FocusGained, Text, Backspace, Submit, Reload };
struct ReplayAction {
  int frame = 0;  // applied just before this frame steps
  ReplayActionKind kind = ReplayActionKind::Text;
  std::string text;  // Text only
  bool operator==(const ReplayAction&) const = default;
};

struct InputReplay {
  ReplayHeader header;
  std::vector<std::pair<int, float>> deltas;  // (first frame, real seconds)
  std::vector<engine::InputRecord> input;
  std::vector<ReplayAction> actions;
  int lastFrame = 0;

  // The real frame time of `frame`: the last "dt" at or before it.
  float DeltaFor(int frame) const;
};

// The replay in `path`, or an error naming the file and the line.
std::variant<InputReplay, std::string> ReadReplay(const std::filesystem::path& path);
std::variant<InputReplay, std::string> ParseReplay(std::string_view text, const std::string& name);

// This build's id and a hash of the content folder, as the header holds them.
std::string ThisBuildId();
std::string HashContentFolder(const std::filesystem::path& assetsDir);

// Writes a replay as the run goes.
class ReplayWriter {
 public:
  bool Open(const std::filesystem::path& path, const ReplayHeader& header);
  bool IsOpen() const { return out_.is_open(); }
  void Delta(int frame, float seconds);
  void Input(const engine::InputRecord& record);
  void Action(const ReplayAction& action);
  // Writes the "end" line and closes; false when anything failed to write.
  bool End(int lastFrame);

 private:
  std::ofstream out_;
};

}  // namespace app
