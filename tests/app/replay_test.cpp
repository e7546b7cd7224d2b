// Input replays: a recorded run played again goes the same way (its trace
// byte for byte), headless or from a window; a damaged or foreign replay is
// refused before anything runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "app/app_options.h"
#include "app/input_replay.h"
#include "app/window_front_end.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shipped_game.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::RunShippedGame;
using test_support::ScratchDir;

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Replay(const fs::path& replay, const fs::path& dataDir, const fs::path& trace) {
  auto run = RunShippedGame("--headless --replay " + replay.string() + " --data-dir " +
                            dataDir.string() + " --trace " + trace.string());
  EXPECT_EQ(run.code, 0) << run.err;
  return ReadFile(trace);
}

// Bot runs of several kinds, recorded and replayed without the bot: the same
// events at the same frames and times. The replay starts from the recorded
// save in memory, so it can run over the same data folder and leave the
// player's save as the recorded run left it.
TEST(Replay, ABotRunPlayedAgainGivesItsTraceByteForByte) {
  const std::vector<std::string> runs = {
      "--levels 2 --seed 7",
      "--levels 3 --seed 2 --ads flaky --bot-shop",
      "--levels 2 --seed 4 --bot-devcode",  // taps the code and types into the debug menu
      "--levels 2 --seed 3 --bot-rv false --level 20",
  };
  for (const std::string& args : runs) {
    SCOPED_TRACE(args);
    ScratchDir dir("replay-bot");
    const fs::path data = dir.Path() / "data", replay = dir.Path() / "run.replay";
    auto recorded = RunShippedGame("--headless --bot " + args + " --data-dir " + data.string() +
                                   " --trace " + (dir.Path() / "recorded.jsonl").string() +
                                   " --record-input " + replay.string());
    ASSERT_EQ(recorded.code, 0) << recorded.err;
    const std::string trace = ReadFile(dir.Path() / "recorded.jsonl");
    ASSERT_NE(trace.find("onLevelComplete"), std::string::npos);
    const std::string save = RunShippedGame("--dump-save --data-dir " + data.string()).out;

    EXPECT_EQ(Replay(replay, data, dir.Path() / "replayed.jsonl"), trace);
    EXPECT_EQ(RunShippedGame("--dump-save --data-dir " + data.string()).out, save);
  }
}

// A player's mouse in a window (SDL's own mouse events, pushed as the
// system would), recorded there and replayed headless.
TEST(Replay, AMouseRunInAWindowReplaysHeadless) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  ScratchDir dir("replay-window");
  app::AppOptions options;
  options.frames = 240;
  options.glQuality = "low";  // quick on a software renderer
  options.dataDir = (dir.Path() / "data").string();
  options.tracePath = (dir.Path() / "window.jsonl").string();
  options.recordInputPath = (dir.Path() / "window.replay").string();

  // The finger: once the window is there, a press on the island, a drag up
  // and a release, each as the SDL event a real mouse gives.
  std::atomic<bool> done{false};
  std::thread finger([&done] {
    SDL_Window* window = nullptr;
    for (int i = 0; i < 400 && !window && !done; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      if (SDL_WasInit(SDL_INIT_VIDEO))
        for (Uint32 id = 64; id >= 1 && !window; --id) window = SDL_GetWindowFromID(id);
    }
    if (!window) return;
    const Uint32 id = SDL_GetWindowID(window);
    auto push = [id](Uint32 type, int x, int y) {
      SDL_Event e{};
      e.type = type;
      if (type == SDL_MOUSEMOTION) {
        e.motion = {type, 0, id, 0, SDL_BUTTON_LMASK, x, y, 0, 0};
      } else {
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
      }
      SDL_PushEvent(&e);
    };
    // A drag every two seconds, so one lands once the menu is up however
    // slowly this machine brings it.
    for (int gesture = 0; gesture < 5 && !done; ++gesture) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2000));
      push(SDL_MOUSEBUTTONDOWN, 270, 700);
      for (int step = 0; step <= 20 && !done; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        push(SDL_MOUSEMOTION, 270 + step * 2, 700 - step * 15);
      }
      push(SDL_MOUSEBUTTONUP, 310, 400);
    }
  });
  const int code = app::RunWindowed(options);
  done = true;
  finger.join();
  if (code < 0) GTEST_SKIP() << "no window could be opened here";
  ASSERT_EQ(code, 0);

  const std::string recorded = ReadFile(options.recordInputPath);
  ASSERT_NE(recorded.find("\ndown "), std::string::npos) << "the mouse never reached the game";
  const std::string trace = ReadFile(options.tracePath);
  ASSERT_NE(trace.find("onMainMenuFirstTouchReceived"), std::string::npos)
      << recorded.substr(0, 3000) << trace.substr(0, 3000);
  EXPECT_EQ(Replay(options.recordInputPath, dir.Path() / "again", dir.Path() / "replayed.jsonl"),
            trace);
}

// What a replay file holds comes back as written: every kind of line, frame
// times that must be exact to the bit, texts with quotes and Chinese.
TEST(ReplayFile, EveryLineKindSurvivesAWriteAndARead) {
  using Kind = engine::InputRecord::Kind;
  ScratchDir dir("replay-file");
  app::ReplayHeader header;
  header.build = "b1";
  header.content = "c2";
  header.seed = -3;
  header.ads = "flaky";
  header.channel = "store \"two\"";
  header.debugMenu = true;
  header.startSeconds = 1798000000;
  header.remoteConfig = "{\"a\": 1}\n";
  header.save = {{"CurrentLevel", 12}, {"名字", std::string("猫 \"x\"\n")}};
  const std::vector<engine::InputRecord> input = {
      {1, Kind::ScreenSize, 0, {540.0f, 960.0f}, engine::Key::Other},
      {2, Kind::PointerDown, 0, {270.0f, 480.0f}, engine::Key::Other},
      {3, Kind::PointerMove, 2, {1.0f / 3.0f, 333.33334f}, engine::Key::Other},
      {3, Kind::PointerUp, 0, {0.1f, 1e-7f}, engine::Key::Other},
      {4, Kind::KeyDown, 0, {}, engine::Key::F2},
      {5, Kind::KeyUp, 0, {}, engine::Key::Back},
      {6, Kind::ReleaseAll, 0, {}, engine::Key::Other},
  };
  const std::vector<app::ReplayAction> actions = {
      {6, app::ReplayActionKind::FocusLost, {}},    {6, app::ReplayActionKind::FocusGained, {}},
      {6, app::ReplayActionKind::Text, "25 \"é\""}, {6, app::ReplayActionKind::Backspace, {}},
      {7, app::ReplayActionKind::Submit, {}},       {8, app::ReplayActionKind::Reload, {}},
  };
  app::ReplayWriter writer;
  ASSERT_TRUE(writer.Open(dir.Path() / "all.replay", header));
  writer.Delta(1, 1.0f / 60.0f);
  for (const auto& r : input) writer.Input(r);
  writer.Delta(6, 0.1f);
  for (const auto& a : actions) writer.Action(a);
  ASSERT_TRUE(writer.End(9));

  auto read = app::ReadReplay(dir.Path() / "all.replay");
  ASSERT_TRUE(std::holds_alternative<app::InputReplay>(read)) << std::get<std::string>(read);
  const app::InputReplay& r = std::get<app::InputReplay>(read);
  EXPECT_EQ(r.header.build, "b1");
  EXPECT_EQ(r.header.seed, -3);
  EXPECT_EQ(r.header.ads, "flaky");
  EXPECT_EQ(r.header.channel, header.channel);
  EXPECT_TRUE(r.header.debugMenu);
  EXPECT_EQ(r.header.startSeconds, header.startSeconds);
  EXPECT_EQ(r.header.remoteConfig, header.remoteConfig);
  EXPECT_EQ(r.header.save, header.save);
  EXPECT_EQ(r.input, input);
  EXPECT_EQ(r.actions, actions);
  EXPECT_EQ(r.lastFrame, 9);
  EXPECT_EQ(r.DeltaFor(5), 1.0f / 60.0f);
  EXPECT_EQ(r.DeltaFor(6), 0.1f);
}

// Damaged files and files of another build or other content: exit 2, an
// error naming the file (and the line, where there is one), and nothing run:
// no log, no trace.
TEST(Replay, DamagedOrForeignFilesAreRefusedBeforeAnythingRuns) {
  ScratchDir dir("replay-bad");
  const fs::path good = dir.Path() / "good.replay";
  ASSERT_EQ(RunShippedGame("--headless --bot --frames 120 --data-dir " +
                           (dir.Path() / "rec").string() + " --record-input " + good.string())
                .code,
            0);
  const std::string text = ReadFile(good);
  auto replaceLine = [&text](const std::string& prefix, const std::string& with) {
    std::size_t at = text.find("\n" + prefix);
    EXPECT_NE(at, std::string::npos) << prefix;
    std::size_t end = text.find('\n', at + 1);
    return text.substr(0, at + 1) + with + text.substr(end);
  };
  auto lineOf = [&text](const std::string& prefix) {
    std::size_t at = text.find("\n" + prefix);
    return std::to_string(1 + std::count(text.begin(), text.begin() + long(at) + 1, '\n'));
  };
  struct Case {
    std::string name, contents, message;
  };
  const std::string lastEnd = text.substr(text.rfind("end "));
  const std::vector<Case> cases = {
      {"not-a-replay", "{\"frame\": 1}\n", ":1: this is not an input replay"},
      {"newer-format", "chompion-input-replay 2\n" + text.substr(text.find('\n') + 1),
       ":1: replay format 2"},
      {"other-build", replaceLine("build ", "build 0123abc"), "recorded by build 0123abc"},
      {"other-content", replaceLine("content ", "content 00000000000000ff"),
       "recorded on other content"},
      {"no-seed", replaceLine("seed ", "save [\"k\", 1]"), "the header has no \"seed\" line"},
      {"twice", replaceLine("seed ", "ads never"), "a second \"ads\" line"},
      {"bad-pointer", replaceLine("down ", "down 70 0 here 480"),
       ":" + lineOf("down ") + ": x \"here\" is not a number"},
      {"bad-key", replaceLine("screen ", "key-down 1 hyper"),
       ":" + lineOf("screen ") + ": \"hyper\" is not a key name"},
      {"frames-backwards", text.substr(0, text.size() - lastEnd.size()) + "up 1 0 1 1\n" + lastEnd,
       "frame 1 comes after frame"},
      {"cut-short", text.substr(0, text.size() - lastEnd.size()), "cut short"},
      {"empty", "", "the file is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir.Path() / (c.name + ".replay");
    const fs::path data = dir.Path() / ("data-" + c.name);
    WriteFile(file, c.contents);
    auto run = RunShippedGame("--headless --replay " + file.string() + " --data-dir " +
                              data.string() + " --trace " + (data / "t.jsonl").string());
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find(file.string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(data)) << "the game ran";
  }
  // A missing file, and options that would change the recorded run.
  auto missing = RunShippedGame("--headless --replay " + (dir.Path() / "nope").string());
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("nope"), std::string::npos) << missing.err;
  for (const char* extra : {"--seed 3", "--bot", "--ads never", "--level 4"}) {
    auto run = RunShippedGame("--headless --replay " + good.string() + " " + extra);
    EXPECT_EQ(run.code, 2) << extra;
    EXPECT_NE(run.err.find("cannot be used with --replay"), std::string::npos) << run.err;
  }
}

}  // namespace
