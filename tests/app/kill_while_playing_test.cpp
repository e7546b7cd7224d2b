// The game killed with SIGKILL while the bot plays level after level: at the
// start of a level, in its middle and at its end, when the progress is being
// written. Every kill must leave a store that opens cleanly, and the level
// number and the banked coins never go down.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/support/scratch_dir.h"
#include "tests/support/shipped_game.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using TempDir = test_support::ScratchDir;
using test_support::CountInTrace;

// The store as --dump-save prints it; null when it cannot be read.
json DumpSave(const fs::path& data) {
  const auto run = test_support::RunShippedGame("--dump-save --data-dir " + data.string());
  if (run.code != 0) return nullptr;
  return json::parse(run.out, nullptr, false);
}

TEST(KillWhilePlayingTest, ProgressSurvivesKillsAtEveryStageOfALevel) {
  TempDir dir;
  const fs::path data = dir.Path() / "data";
  const fs::path trace = dir.Path() / "trace.jsonl";
  struct Stage {
    const char* event;  // the kill comes right after this many of these
    int count;
  };
  // A level starts, is under way (the bridge), ends (won or lost) and the
  // next one is generated: each is a moment with writes in flight.
  const Stage stages[] = {
      {"onLevelGenerationStarted", 2}, {"onGameWonStateEntered", 1},
      {"onGameStateEntered", 2},       {"onGameLostStateEntered", 1},
      {"onLevelGenerationStarted", 3}, {"onGameWonStateEntered", 2},
  };
  long long lastCoins = 0;
  int lastLevel = 1;
  int kills = 0;
  for (const Stage& stage : stages) {
    SCOPED_TRACE(std::string(stage.event) + " x" + std::to_string(stage.count));
    fs::remove(trace);
    const pid_t pid = fork();
    if (pid == 0) {
      const int devnull = ::open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      execl(test_support::ShippedBinary(), test_support::ShippedBinary(), "--headless", "--bot",
            "--levels", "50", "--bot-skill", "0.9", "--data-dir", data.c_str(), "--trace",
            trace.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The bound is generous (a slow machine, a sanitizer build); the kill
    // itself is placed by the game's own events, not by the clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    bool reached = false;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      if (CountInTrace(trace, stage.event) >= stage.count) {
        reached = true;
        break;
      }
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    if (!reached) continue;  // the run took another path (a loss instead of a win)
    ++kills;

    const json save = DumpSave(data);
    ASSERT_TRUE(save.is_object()) << "the store opens cleanly after the kill";
    for (const auto& entry : fs::directory_iterator(data))
      EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos)
          << entry.path();
    const int level = save["CurrentLevel"].get<int>();
    const long long coins = save["NumberOfPlayerCoins"].get<long long>();
    EXPECT_GE(level, lastLevel);
    EXPECT_GE(coins, lastCoins);
    lastLevel = level;
    lastCoins = coins;
  }
  EXPECT_GE(kills, 4) << "most stages were reached and killed in";
  EXPECT_GT(lastLevel, 1) << "levels progressed between the kills";
}

}  // namespace
