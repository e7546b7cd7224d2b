#pragma once
// The shipped game binary, run from a test as a player or a script runs it:
// its own process, a command line, its exit code, what it printed and the
// trace it wrote.
//
//   test_support::ScratchDir data("save");
//   auto run = test_support::RunShippedGame("--dump-save --data-dir " + data.String());
//   EXPECT_EQ(run.code, 0) << run.err;
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace test_support {

// The path of the game binary this build made.
const char* ShippedBinary();

struct GameRun {
  int code = -1;  // the exit code; -1 when a signal ended it (a crash, a kill)
  std::string out;
  std::string err;
};

// Runs the binary with `args`, a command line as a shell reads it, and waits
// for it to end.
GameRun RunShippedGame(const std::string& args);

// The lines of a --trace file, one JSON object each.
std::vector<nlohmann::json> ReadTrace(const std::filesystem::path& path);
// How many lines of a trace file name `event`.
int CountInTrace(const std::filesystem::path& path, const std::string& event);

// The last line of `text` that starts with "{", parsed: the bot's one-line
// summary at the end of what a run printed.
nlohmann::json LastJsonLine(const std::string& text);

// The whole file as text; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace test_support
