// The shipped binary against bad input: command lines, remote values, save
// files and content folders that a hostile user or a broken pipeline could
// give it. None may crash it; each says what is wrong, on stderr, and a mode
// that cannot do its job exits non-zero.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/scratch_dir.h"
#include "tests/support/shipped_game.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the built game as a separate process on damaged input and judges it from outside, by exit
// code, stdout, stderr and the files it leaves. Runs are pointed at scratch data folders, so a
// real save is not touched. For damaged content, the assets are copied, one file is spoiled in the
// copy, and the copy is given first to the checker and then to the game.
const fs::path kFixtures = fs::path(CHOMPION_SOURCE_DIR) / "tests/app/bad_input";
const fs::path kShippedAssets = fs::path(CHOMPION_SOURCE_DIR) / "assets";

// A folder of its own for each use, removed afterwards.
using TempDir = test_support::ScratchDir;

// Binary mode keeps the bytes exact, which the before-and-after comparison of a store relies on. A
// file that cannot be opened reads as an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

using Result = test_support::GameRun;
constexpr auto& RunGame = test_support::RunShippedGame;

TEST(BadInputTest, CommandLinesThatCannotWorkSayWhyAndExitNonZero) {
  // One folder serves all the cases, as none of these commands is expected to get as far as
  // playing.
  TempDir data;
  const std::string dir = " --data-dir " + data.Path().string();
  struct Case {
    std::string args;
    std::string says;  // on stderr
  };
  // Neighbouring cases probe different rules: --levels accepts 0 while --level starts at 1, and
  // 2026-02-30 has the right form but names no real day, unlike "tomorrow", which has no date form
  // at all.
  const Case cases[] = {
      {"--headless --bot --bot-skill nan --frames 10", "--bot-skill"},
      {"--headless --bot --bot-skill 1.5 --frames 10", "outside 0 to 1"},
      {"--headless --frames -5", "outside 0 to"},
      {"--headless --bot --levels -1", "-1 is outside 0 to 1000000"},
      {"--level 0 --dump-level", "0 is outside 1 to 1000000"},
      {"--headless --screenshot out.png --frames 5", "--screenshot needs a window"},
      {"--check-assets --dump-save", "--check-assets and --dump-save cannot be used together"},
      {"--dump-remote --dump-level --level 2", "cannot be used together"},
      {"--headless --frames 5 --assets /nonexistent/chompion",
       "/nonexistent/chompion does not exist"},
      {"--check-assets --assets /nonexistent/chompion", "does not exist"},
      {"--headless --frames 5 --now '2026-02-30 10:00:00'", "is not a date-time"},
      {"--headless --frames 5 --now tomorrow", "is not a date-time"},
      {"--headless --frames 5 --review info-error:0", "is not success, info-error:N"},
      {"--headless --frames 5 --review maybe", "is not success, info-error:N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = RunGame(c.args + dir);
    // Above zero, not merely different from it: a run killed by a signal gives a negative code,
    // and a crash must not pass for a refusal.
    EXPECT_GT(r.code, 0);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Bounds are written as they are meant, not as a 300-digit double.
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 200u) << line;
  }
  // The path is relative, so the picture would have landed in the working directory and not in the
  // scratch folder.
  EXPECT_FALSE(fs::exists("out.png"));
}

TEST(BadInputTest, RemoteValuesThatBrokeTheGameKeepTheDefaultsAndSaySoOnStderr) {
  struct Case {
    const char* file;
    const char* says;
  };
  const Case cases[] = {
      {"remote_number_overflow.json", "number overflow"},
      {"remote_out_of_range.json", "\"F_CHARACTER_SPEED\": 0 is outside its range [0.1, 10]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir data;
    const Result r = RunGame("--dump-remote --remote-config " + (kFixtures / c.file).string() +
                             " --data-dir " + data.Path().string());
    // The run reports failure through its code but still prints the full set of values, which the
    // lines below read.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Parsing also proves that the complaints stayed out of stdout, since a stray line there would
    // make this throw.
    const json values = json::parse(r.out);
    // The second file offers a speed of 0, below the range's 0.1. The value is not pulled up to
    // 0.1; the default 1.0 stands.
    EXPECT_EQ(values["F_CHARACTER_SPEED"], 1.0);
    EXPECT_EQ(values["F_BOSS_PUNCH_DELAY"], 1.5);
  }
}

TEST(BadInputTest, ErrorsReachStderrOnceEachWithoutVerbose) {
  TempDir data;
  // The log file cannot be written: a folder stands where it would be.
  fs::create_directories(data.Path() / "chompion.log" / "x");
  // Two unrelated faults meet in one run, the blocked log file and the remote values, so a message
  // repeated by either shows up. --verbose is left out on purpose: errors must show without it.
  const Result r = RunGame("--headless --frames 30 --remote-config " +
                           (kFixtures / "remote_out_of_range.json").string() + " --data-dir " +
                           data.Path().string());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot open the log file"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("F_CHARACTER_SPEED"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("F_BOSS_PUNCH_DELAY"), std::string::npos) << r.err;
  // The insert reports false for a line already in the set. Only identical lines count as repeats;
  // two differently worded messages about one fault would pass.
  std::set<std::string> seen;
  std::istringstream lines(r.err);
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(seen.insert(line).second) << "said twice: " << line;
}

TEST(BadInputTest, DumpSaveOfAnUnreadableStoreFailsInsteadOfPrintingDefaults) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas below capture nothing.
    void (*spoil)(const fs::path& file);
  };
  const Case cases[] = {
      {"garbage",
       [](const fs::path& file) {
         std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(8192, '\x5a');
       }},
      {"truncated",
       [](const fs::path& file) {
         // Read before the stream is opened, since opening with trunc empties the file. The first
         // 60 bytes survive, so the store still begins as a real one does.
         const std::string bytes = ReadText(file);
         std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, 60);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data;
    const std::string dir = " --data-dir " + data.Path().string();
    // A short normal run creates the store that is then spoiled.
    ASSERT_EQ(RunGame("--headless --frames 5" + dir).code, 0);
    const fs::path file = data.Path() / "prefs.db";
    ASSERT_TRUE(fs::exists(file));
    c.spoil(file);
    // Taken after the spoiling, so the last check compares against the damaged bytes: the dump
    // must neither repair nor replace them.
    const std::string before = ReadText(file);
    const Result r = RunGame("--dump-save" + dir);
    EXPECT_EQ(r.code, 1);
    // Nothing at all on stdout, so that a script reading it cannot mistake default values for the
    // player's save.
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("cannot be read"), std::string::npos) << r.err;
    EXPECT_EQ(ReadText(file), before) << "--dump-save never writes";
  }
  // No store yet is a fresh install, not a fault.
  TempDir fresh;
  const Result r = RunGame("--dump-save --data-dir " + fresh.Path().string());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(json::parse(r.out)["CurrentLevel"], 1);
}

// The shipped content with one file replaced or added.
class BrokenContent {
 public:
  // Copies the whole tree for each object, so spoiling never reaches the source assets.
  BrokenContent() { fs::copy(kShippedAssets, dir_.Path() / "assets", fs::copy_options::recursive); }
  void Put(const std::string& path, const std::string& text) {
    // Creates missing folders, so a case can add a file in a folder the assets do not have. An
    // existing file is replaced whole.
    fs::create_directories((Root() / path).parent_path());
    std::ofstream(Root() / path, std::ios::trunc) << text;
  }
  // For files that must stay valid apart from one change. The file has to exist and parse, or this
  // throws; keys may come back in another order, as the JSON type sorts them.
  void Edit(const std::string& path, const std::function<void(json&)>& change) {
    json doc = json::parse(ReadText(Root() / path));
    change(doc);
    Put(path, doc.dump(2));
  }
  fs::path Root() const { return dir_.Path() / "assets"; }

 private:
  TempDir dir_;
};

TEST(BadInputTest, BrokenContentIsReportedByCheckAssetsAndNeverCrashesTheGame) {
  struct Case {
    const char* name;
    std::function<void(BrokenContent&)> spoil;
    const char* says;  // in --check-assets' output
  };
  // Raw text is used where a JSON value could not carry the fault: 1e999 is beyond the largest
  // double, about 1.8e308. List positions in the messages count from zero, so the 7 in second
  // place is reported as scenes[1].
  const Case cases[] = {
      {"a component type that is null or an object",
       [](BrokenContent& c) {
         c.Put("templates/bad/food_type_null.json", ReadText(kFixtures / "food_type_null.json"));
       },
       "a component needs a \"type\" name"},
      {"a template that includes itself three times",
       [](BrokenContent& c) {
         c.Put("templates/bad/self_including.json", ReadText(kFixtures / "self_including.json"));
       },
       "templates nest too deep"},
      {"particle counts that exhaust memory",
       [](BrokenContent& c) {
         c.Put("templates/bad/huge_particles.json", ReadText(kFixtures / "huge_particles.json"));
       },
       "maxParticles: 2147483647 is outside 0 to 20000"},
      {"a million score blocks",
       [](BrokenContent& c) {
         c.Edit("data/settings.json", [](json& s) { s["numberOfBonusScoreBlocks"] = 1000000; });
       },
       "numberOfBonusScoreBlocks: 1000000 is outside 1 to 200"},
      {"a number too big for a double",
       [](BrokenContent& c) {
         c.Put("templates/bad/overflow.json", R"({"name": "X", "position": [1e999, 0, 0]})");
       },
       "number overflow"},
      {"a build list with a number in it",
       [](BrokenContent& c) {
         c.Put("scenes/build.json", R"({"scenes": ["0_Preload", 7, "2_Loading", "2_Game"]})");
       },
       "scenes[1]: expected a scene name, got an integer"},
      {"a build list of one scene",
       [](BrokenContent& c) { c.Put("scenes/build.json", R"({"scenes": ["2_Game"]})"); },
       "the loading scene must be at index 2"},
      {"a build list without the game scene",
       [](BrokenContent& c) {
         c.Put("scenes/build.json", R"({"scenes": ["0_Preload", "1_Splash", "2_Loading"]})");
       },
       "the game scene \"2_Game\" is not in the build list"},
      {"a language without its text resource (the folder was read as XML)",
       [](BrokenContent& c) {
         c.Edit("data/languages/chinese.json", [](json& l) { l.erase("languageText"); });
       },
       "languageText: missing required field"},
      {"no build list", [](BrokenContent& c) { fs::remove(c.Root() / "scenes/build.json"); },
       "scenes/build.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that one fault cannot hide or cause another.
    BrokenContent content;
    c.spoil(content);
    TempDir data;
    const std::string args =
        " --assets " + content.Root().string() + " --data-dir " + data.Path().string();
    const Result check = RunGame("--check-assets" + args);
    EXPECT_EQ(check.code, 1) << check.out << check.err;
    // The checker's findings are its result and go to stdout, unlike the errors of the other
    // modes.
    EXPECT_NE(check.out.find(c.says), std::string::npos) << check.out;
    // The game itself: it may refuse to start, but never crashes.
    const Result run = RunGame("--headless --frames 120" + args);
    // Codes 0 to 2 all pass: some faults stop the game from starting, others leave it able to run,
    // and this test does not say which. A negative code means a crash.
    EXPECT_GE(run.code, 0) << "killed by a signal";
    EXPECT_LE(run.code, 2) << run.err;
  }
}

}  // namespace
