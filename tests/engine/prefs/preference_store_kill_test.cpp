// A writer process killed with SIGKILL at random moments must leave a store
// that opens cleanly, holds every frame but the last one handed to the
// writer, and holds each frame's writes all together or not at all.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/base/random.h"
#include "engine/prefs/preference_store.h"
#include "tests/engine/prefs/temp_dir.h"

namespace engine {
namespace {

constexpr const char* kCoinsKey = "NumberOfPlayerCoins";
constexpr const char* kTextKey = "LastAppQuitTimeString";

// The child: counts coins up from what is stored, forever, one frame per
// coin. After each frame's end has returned it reports the value through the
// pipe.
[[noreturn]] void RunWriter(const std::string& path, int reportFd) {
  Log log;
  log.SetConsoleEnabled(false);
  auto store = PreferenceStore::Open(path, log);
  int coins = store->GetInt(kCoinsKey, 0);
  for (;;) {
    ++coins;
    if (!store->SetInt(kCoinsKey, coins)) _exit(2);
    if (!store->SetString(kTextKey, std::to_string(coins))) _exit(3);
    store->EndFrame();
    if (write(reportFd, &coins, sizeof coins) != sizeof coins) _exit(4);
  }
}

TEST(PreferenceStoreKillTest, WritesThatReturnedSurviveSigkill) {
  testing_support::TempDir dir;
  const std::string path = dir.File("prefs.db");
  Random random(20261223);
  Log log;
  LogCapture capture(log);
  int previousReported = 0;
  int coins = 0;

  constexpr int kKills = 30;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      RunWriter(path, fds[1]);
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(random.Range(0, 60000)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status))
        << "the writer stopped by itself with status " << WEXITSTATUS(status);

    int reported = previousReported;
    int value = 0;
    while (read(fds[0], &value, sizeof value) == sizeof value) reported = value;
    close(fds[0]);

    {
      PreferenceStoreDef readOnly;
      readOnly.path = path;
      readOnly.access = PreferenceAccess::ReadOnly;
      auto view = PreferenceStore::Open(readOnly, log);
      EXPECT_GE(view->GetInt(kCoinsKey, 0), reported - 1) << "read-only view after the kill";
    }
    auto store = PreferenceStore::Open(path, log);
    ASSERT_FALSE(store->IsInMemory());
    ASSERT_TRUE(store->MovedAsidePath().empty());
    // Never below what was stored before; at most the frame reported last is
    // lost (it may still have been on its way to the disk), and at most one
    // frame is ahead (the kill may land after a frame ended but before it was
    // reported).
    const int floor = std::max(reported - 1, coins);
    const int ceiling = std::max(reported, coins) + 1;
    coins = store->GetInt(kCoinsKey, 0);
    EXPECT_GE(coins, floor);
    EXPECT_LE(coins, ceiling);
    // The text is written in the same frame as the coins: one transaction.
    const std::string text = store->GetString(kTextKey, "0");
    EXPECT_EQ(std::stoi(text), coins) << "text " << text;
    previousReported = reported;
  }
  EXPECT_GT(coins, kKills) << "the writer hardly ever got to write";
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}

}  // namespace
}  // namespace engine
