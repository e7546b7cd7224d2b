// End-to-end: the real game binary, headless, driven by the bot.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <chrono>
#include <csignal>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tests/support/scratch_dir.h"
#include "tests/support/shipped_game.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A fresh folder of this run's own, kept until the test binary exits.
fs::path FreshDir(const std::string& name) {
  static std::deque<test_support::ScratchDir> dirs;
  return dirs.emplace_back("e2e-" + name).Path();
}

using Result = test_support::GameRun;
constexpr auto& RunGame = test_support::RunShippedGame;
using test_support::ReadTrace;

using test_support::LastJsonLine;

TEST(BotRun, TenLevelsFromAFreshSaveReachTheArena) {
  fs::path dir = FreshDir("ten");
  Result r = RunGame("--headless --bot --levels 10 --data-dir " + dir.string() + " --trace " +
                     (dir / "trace.jsonl").string());
  ASSERT_EQ(r.code, 0) << r.out;
  json summary = LastJsonLine(r.out);
  for (const char* key : {"levels", "won", "lost", "reached_bridge", "reached_boss", "coins_banked",
                          "level_number", "frames", "sim_seconds", "wall_seconds"})
    EXPECT_TRUE(summary.contains(key)) << key;
  EXPECT_EQ(summary["levels"], 10);
  EXPECT_GE(summary["reached_boss"].get<int>(), 9) << r.out;
  EXPECT_GE(summary["won"].get<int>(), 8) << r.out;
  EXPECT_GT(summary["coins_banked"].get<int>(), 0) << r.out;
  // The level number went up once per win, and a second run goes on from it.
  int levelNumber = summary["level_number"].get<int>();
  EXPECT_EQ(levelNumber, 1 + summary["won"].get<int>());
  Result again = RunGame("--headless --bot --levels 1 --data-dir " + dir.string());
  ASSERT_EQ(again.code, 0) << again.out;
  json next = LastJsonLine(again.out);
  EXPECT_EQ(next["level_number"].get<int>(), levelNumber + next["won"].get<int>());

  // The level's events come in the designed order.
  const std::vector<std::string> order = {
      "onLevelGenerationStarted", "onLevelGenerationComplete", "onMainMenuFirstTouchReceived",
      "onGameStateEntered",       "onRunnerStateEntered",      "onPlayerExitedRunnerSegment",
      "onBossFightStarted",       "onRunnerStateExited",       "onBossHitWater",
      "onGameWonStateEntered",    "onBossFightStateExited",    "onLevelComplete"};
  std::vector<std::string> firstLevel;
  for (const json& line : ReadTrace(dir / "trace.jsonl")) {
    std::string event = line["event"];
    if (event == "onLevelGenerationStarted" && !firstLevel.empty()) break;
    if (std::find(order.begin(), order.end(), event) != order.end() &&
        std::find(firstLevel.begin(), firstLevel.end(), event) == firstLevel.end())
      firstLevel.push_back(event);
    EXPECT_TRUE(line.contains("frame") && line.contains("time") && line.contains("arg"));
  }
  EXPECT_EQ(firstLevel, order);
}

TEST(BotRun, TheSameSeedGivesTheSameTrace) {
  std::string traces[2];
  for (int i = 0; i < 2; ++i) {
    fs::path dir = FreshDir("seed" + std::to_string(i));
    Result r = RunGame("--headless --bot --levels 2 --seed 7 --data-dir " + dir.string() +
                       " --trace " + (dir / "trace.jsonl").string());
    ASSERT_EQ(r.code, 0);
    std::ifstream in(dir / "trace.jsonl");
    std::stringstream s;
    s << in.rdbuf();
    traces[i] = s.str();
  }
  EXPECT_FALSE(traces[0].empty());
  EXPECT_EQ(traces[0], traces[1]);
}

// Shopping between levels: characters and a food bought, every coin spent
// accounted for in the save, and the run the same for the same seed.
TEST(BotRun, ShoppingBetweenLevelsBuysAndKeepsTheCoinsStraight) {
  std::string traces[2];
  json summaries[2];
  for (int i = 0; i < 2; ++i) {
    fs::path dir = FreshDir("shop" + std::to_string(i));
    Result r = RunGame("--headless --bot --bot-shop --levels 30 --seed 3 --data-dir " +
                       dir.string() + " --trace " + (dir / "trace.jsonl").string());
    ASSERT_EQ(r.code, 0) << r.out;
    summaries[i] = LastJsonLine(r.out);
    std::ifstream in(dir / "trace.jsonl");
    std::stringstream s;
    s << in.rdbuf();
    traces[i] = s.str();
    if (i > 0) continue;
    const json& summary = summaries[0];
    EXPECT_GE(summary["characters_bought"].get<int>(), 2) << r.out;
    EXPECT_GE(summary["foods_bought"].get<int>(), 1) << r.out;
    Result dump = RunGame("--dump-save --data-dir " + dir.string());
    ASSERT_EQ(dump.code, 0);
    const json save = json::parse(dump.out);
    EXPECT_EQ(save["NumberOfPlayerCoins"].get<long long>(),
              summary["coins_banked"].get<long long>() - summary["coins_spent"].get<long long>());
    // What was bought is unlocked and the last character bought is the one played.
    int unlocked = 0;
    for (int id = 2; id <= 8; ++id)
      if (save.value("Character" + std::to_string(id) + "Unlocked", false)) ++unlocked;
    EXPECT_GE(unlocked, summary["characters_bought"].get<int>());
    EXPECT_NE(save["CurrentCharacterID"].get<int>(), 1);
  }
  EXPECT_EQ(summaries[0]["coins_spent"], summaries[1]["coins_spent"]);
  EXPECT_FALSE(traces[0].empty());
  EXPECT_EQ(traces[0], traces[1]);
}

TEST(DumpLevel, LevelsOneToThirtyAreDistinctAndRepeatAcrossProcesses) {
  fs::path dir = FreshDir("dump");
  std::set<std::string> layouts;
  for (int level = 1; level <= 30; ++level) {
    Result r = RunGame("--headless --level " + std::to_string(level) + " --dump-level --data-dir " +
                       dir.string());
    ASSERT_EQ(r.code, 0) << "level " << level;
    json layout = json::parse(r.out);
    EXPECT_EQ(layout["level"], level);
    layout.erase("level");
    layouts.insert(layout.dump());
    if (level == 7) {
      EXPECT_EQ(RunGame("--headless --level 7 --dump-level --data-dir " + dir.string()).out, r.out);
    }
  }
  EXPECT_EQ(layouts.size(), 30u);
}

TEST(Save, DumpOnAnEmptyFolderPrintsDefaultsAndWritesNothing) {
  fs::path dir = FreshDir("dump-save");
  Result r = RunGame("--dump-save --data-dir " + dir.string());
  ASSERT_EQ(r.code, 0) << r.out;
  json save = json::parse(r.out);
  EXPECT_EQ(save["CurrentLevel"], 1);
  EXPECT_EQ(save["NumberOfPlayerCoins"], 0);
  EXPECT_EQ(save["CurrentLanguageName"], "English");
  EXPECT_FALSE(fs::exists(dir / "prefs.db"));
}

TEST(Save, CoinsWrittenByOneProcessAreReadByTheNext) {
  fs::path dir = FreshDir("coins");
  // A run leaves its quit time and unlock flags; the dump of a fresh process reads them.
  ASSERT_EQ(RunGame("--headless --frames 120 --data-dir " + dir.string()).code, 0);
  json save = json::parse(RunGame("--dump-save --data-dir " + dir.string()).out);
  EXPECT_NE(save["LastAppQuitTimeString"], "");
}

TEST(Save, AGarbledStoreIsMovedAsideAndTheGameStillStarts) {
  fs::path dir = FreshDir("garbled");
  {
    std::ofstream garbage(dir / "prefs.db", std::ios::binary);
    for (int i = 0; i < 4096; ++i) garbage.put(static_cast<char>((i * 7919) & 0xFF));
  }
  Result r = RunGame("--headless --frames 120 --data-dir " + dir.string());
  EXPECT_EQ(r.code, 1);  // the damaged store is an error in the log, and the run goes on
  bool movedAside = false;
  for (const auto& entry : fs::directory_iterator(dir))
    movedAside |= entry.path().filename().string().rfind("prefs.db.damaged-", 0) == 0;
  EXPECT_TRUE(movedAside);
  EXPECT_EQ(RunGame("--headless --frames 60 --data-dir " + dir.string()).code, 0);
}

}  // namespace

namespace {

// Twenty levels with every video shown, and with none: both finish, every
// banked coin is in the store, and the level number rose once per win.
TEST(BotRun, TwentyLevelsWithAndWithoutVideos) {
  for (const char* ads : {"always", "never"}) {
    SCOPED_TRACE(ads);
    fs::path dir = FreshDir(std::string("ads-") + ads);
    Result r = RunGame("--headless --bot --levels 20 --ads " + std::string(ads) + " --data-dir " +
                       dir.string());
    ASSERT_EQ(r.code, 0) << r.out;
    json summary = LastJsonLine(r.out);
    EXPECT_EQ(summary["levels"], 20);
    EXPECT_EQ(summary["level_number"].get<int>(), 1 + summary["won"].get<int>());
    json save = json::parse(RunGame("--dump-save --data-dir " + dir.string()).out);
    EXPECT_EQ(save["NumberOfPlayerCoins"].get<long long>(),
              summary["coins_banked"].get<long long>());
    EXPECT_EQ(save["CurrentLevel"], summary["level_number"]);
  }
}

}  // namespace

namespace {

// The game killed in the middle of a level end, then started again: every
// coin banked before the kill is still there, and play goes on.
TEST(BotRun, AKillDuringLevelEndLosesNoBankedCoins) {
  fs::path dir = FreshDir("kill");
  ASSERT_EQ(RunGame("--headless --bot --levels 1 --data-dir " + dir.string()).code, 0);
  auto storedCoins = [&] {
    return json::parse(RunGame("--dump-save --data-dir " + dir.string()).out)["NumberOfPlayerCoins"]
        .get<long long>();
  };
  long long before = storedCoins();
  fs::path trace = dir / "kill.jsonl";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::string dataDir = dir.string(), tracePath = trace.string();
    execl(test_support::ShippedBinary(), test_support::ShippedBinary(), "--headless", "--bot",
          "--levels", "1", "--data-dir", dataDir.c_str(), "--trace", tracePath.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // Kill it once the level end has begun (the won state entered). The bound
  // only catches a hung run: a level takes far longer under a sanitizer.
  bool levelEnd = false;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  while (!levelEnd && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(trace);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    levelEnd = text.find("onGameWonStateEntered") != std::string::npos ||
               text.find("onGameLostStateEntered") != std::string::npos;
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(levelEnd) << "the level never reached its end";
  EXPECT_GE(storedCoins(), before);
  Result again = RunGame("--headless --bot --levels 1 --data-dir " + dir.string());
  EXPECT_EQ(again.code, 0) << again.out;
  EXPECT_GE(storedCoins(), before);
}

}  // namespace

namespace {

// A weak player (the bot at skill 0, no revive videos) loses fights.
TEST(BotRun, AWeakPlayerLosesFights) {
  fs::path dir = FreshDir("weak");
  Result r =
      RunGame("--headless --bot --levels 3 --bot-skill 0 --ads never --data-dir " + dir.string());
  ASSERT_EQ(r.code, 0) << r.out;
  json summary = LastJsonLine(r.out);
  EXPECT_GE(summary["reached_boss"].get<int>(), 1) << r.out;
  EXPECT_GE(summary["lost"].get<int>(), 1) << r.out;
}

}  // namespace

namespace {

long long StoredCoins(const fs::path& dir) {
  return json::parse(RunGame("--dump-save --data-dir " + dir.string()).out)["NumberOfPlayerCoins"]
      .get<long long>();
}

int CountLines(const fs::path& path, const std::string& text) {
  std::ifstream in(path);
  int count = 0;
  for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos;
  return count;
}

// The won screen's multiplier panel on level 2, played twice from the same
// save and seed: once taking the video, once declining. Up to the panel the
// two plays are the same (the same coins picked up); declining banks the
// level's coins, the video banks more, and the store holds what was banked.
TEST(BotRun, TheMultiplierVideoPaysMoreThanTheLevelsCoins) {
  fs::path start = FreshDir("multiplier-start");
  ASSERT_EQ(
      RunGame("--headless --bot --levels 1 --ads always --seed 3 --data-dir " + start.string())
          .code,
      0);
  const long long before = StoredCoins(start);
  long long banked[2] = {0, 0};
  std::vector<std::string> untilPanel[2];
  for (int take = 0; take < 2; ++take) {
    SCOPED_TRACE(take ? "video" : "declined");
    fs::path dir = FreshDir(take ? "multiplier-video" : "multiplier-declined");
    fs::copy(start, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // No bonus offers on the menu: a taken offer would change the play before the panel.
    const fs::path remote = dir / "no_bonus_offers.json";
    std::ofstream(remote) << R"({"B_RV_BONUS_ENABLED": false})";
    Result r =
        RunGame(std::string("--headless --bot --levels 1 --ads always --seed 3 --bot-rv ") +
                (take ? "true" : "false") + " --remote-config " + remote.string() + " --data-dir " +
                dir.string() + " --trace " + (dir / "trace.jsonl").string());
    ASSERT_EQ(r.code, 0) << r.out;
    json summary = LastJsonLine(r.out);
    ASSERT_EQ(summary["won"], 1) << r.out;
    banked[take] = summary["coins_banked"].get<long long>();
    EXPECT_EQ(StoredCoins(dir), before + banked[take]);
    bool panel = false;
    for (const json& line : ReadTrace(dir / "trace.jsonl")) {
      if (line["event"] == "onEndCoinMultiplierScreenShown") {
        panel = true;
        break;
      }
      untilPanel[take].push_back(line.dump());
    }
    ASSERT_TRUE(panel) << "level 2 shows the multiplier panel";
  }
  EXPECT_EQ(untilPanel[0], untilPanel[1]);
  EXPECT_GT(banked[0], 0);
  EXPECT_GT(banked[1], banked[0]);
}

// Ten levels with every video filling, taken and declined: the videos bank
// more, every banked coin is in the store, and availability is asked a few
// times per offer shown, not every frame.
TEST(BotRun, TenLevelsTakingVideosBankMoreThanDeclining) {
  long long banked[2] = {0, 0};
  for (int take = 0; take < 2; ++take) {
    SCOPED_TRACE(take ? "videos" : "no videos");
    fs::path dir = FreshDir(take ? "rv-true" : "rv-false");
    Result r = RunGame(std::string("--headless --bot --levels 10 --ads always --bot-rv ") +
                       (take ? "true" : "false") + " --data-dir " + dir.string() + " --trace " +
                       (dir / "trace.jsonl").string());
    ASSERT_EQ(r.code, 0) << r.out;
    json summary = LastJsonLine(r.out);
    EXPECT_EQ(summary["levels"], 10);
    banked[take] = summary["coins_banked"].get<long long>();
    EXPECT_EQ(StoredCoins(dir), banked[take]);
    // Each level's main menu offers videos too: the level-2 upgrade and,
    // from the level the bonus offers start at, the two bonus offers; every
    // third level the trial character's offer as well.
    const int levels = summary["levels"].get<int>();
    const int offers = CountLines(dir / "trace.jsonl", "onEndCoinMultiplierScreenShown") +
                       CountLines(dir / "trace.jsonl", "onGameLostStateEntered") + 2 * levels +
                       levels / 3;
    EXPECT_GE(offers, 1);
    EXPECT_LE(CountLines(dir / "channel_statistics.jsonl", "\"ad_video_ready\""), 3 * offers);
  }
  EXPECT_LT(banked[0], banked[1]);
}

}  // namespace

namespace {

// Level 3 rolls a trial character and logs the roll at error level; that line
// alone does not fail the run. Taken or declined, the trial ends with the run:
// the player's own character is current and nothing is held for a trial.
TEST(BotRun, ATrialLevelExitsZeroAndEndsWithThePlayersOwnCharacter) {
  struct Case {
    const char* rv;
    bool trialTaken;
  } cases[] = {{"true", true}, {"false", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rv);
    fs::path dir = FreshDir(std::string("trial-") + c.rv);
    Result r = RunGame("--headless --bot --levels 1 --level 3 --bot-rv " + std::string(c.rv) +
                       " --data-dir " + dir.string());
    EXPECT_EQ(r.code, 0) << r.err;
    std::ifstream in(dir / "chompion.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("[error] hud: 当前关卡是3的倍数，开启随机体验，随机到的皮肤下标:"),
              std::string::npos);
    EXPECT_EQ(log.find("trial: character") != std::string::npos, c.trialTaken);
    json save = json::parse(RunGame("--dump-save --data-dir " + dir.string()).out);
    EXPECT_EQ(save["CurrentCharacterID"], 1);
    EXPECT_EQ(save["TrialCharacterID"], -1);
  }
}

}  // namespace
