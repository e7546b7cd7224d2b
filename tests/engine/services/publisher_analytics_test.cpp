/*
 * Checks that analytics reports become lines of JSON text, and that such lines can be read back.
 * The first tests send reports through a PublisherAnalytics and look at its file, its memory and
 * the log. The later ones call FormatPublisherLine and ParsePublisherLine directly: first there
 * and back for valid events, then the parser alone on damaged text, where it must give an error
 * and no event.
 */
#include "engine/services/publisher_analytics.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

using Strings = std::vector<std::string>;

Strings ReadLines(const std::string& path) {
  std::ifstream in(path);
  Strings lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(PublisherAnalytics, EveryReportIsOneLineInTheFileAndTheNextRunAppendsFromOneAgain) {
  test_support::ScratchDir dir("publisher");
  Log log;
  {
    // Ends with its scope, so the next object starts as a new run would: it appends to the same
    // file, but counts from 1 again.
    PublisherAnalytics analytics({.dataDir = dir.String()}, log);
    analytics.MainMenuLoaded();
    analytics.GameplayStarted();
    analytics.LevelStarted("12");
    analytics.DesignEvent("Island:Level:12:Duration", 8.25f);
    // Widened to a double, 0.1f would print as 0.10000000149011612; the file must say 0.1.
    analytics.DesignEvent("FruitsCollected:Level:12", 0.1f);
    analytics.LevelFailed();
    analytics.LevelCompleted();
    EXPECT_EQ(analytics.Path(), (dir / "publisher_analytics.jsonl").string());
  }
  {
    PublisherAnalytics again({.dataDir = dir.String()}, log);
    // JSON has no way to write NaN, so the value becomes null and the line stays readable.
    again.DesignEvent("Level:3:Duration", std::numeric_limits<float>::quiet_NaN());
  }
  // Compared as exact text, so key order and the space after each colon and comma are part of the
  // format.
  const Strings expected = {
      R"({"n": 1, "event": "main_menu_loaded"})",
      R"({"n": 2, "event": "gameplay_started"})",
      R"({"n": 3, "event": "level_started", "level": "12"})",
      R"({"n": 4, "event": "design", "name": "Island:Level:12:Duration", "value": 8.25})",
      // The shortest text of the 32-bit value, not its double expansion.
      R"({"n": 5, "event": "design", "name": "FruitsCollected:Level:12", "value": 0.1})",
      R"({"n": 6, "event": "level_failed"})",
      R"({"n": 7, "event": "level_completed"})",
      R"({"n": 1, "event": "design", "name": "Level:3:Duration", "value": null})",
  };
  EXPECT_EQ(ReadLines((dir / "publisher_analytics.jsonl").string()), expected);
  EXPECT_EQ(log.ErrorCount(), 0);
}

TEST(PublisherAnalytics, AnUnwritableFolderIsReportedOnceAndTheReportsStayInMemory) {
  test_support::ScratchDir dir("publisher");
  // A file where the data folder should be: nothing can be made under it.
  std::ofstream(dir / "blocked") << "x";
  Log log;
  LogCapture capture(log);
  PublisherAnalytics analytics({.dataDir = (dir / "blocked").string()}, log);
  analytics.LevelStarted("1");
  analytics.LevelCompleted();
  // Two reports met the same obstacle but gave one error, and both are still in SentEvents.
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_TRUE(capture.Contains("publisher-analytics: cannot write reports to"));
  ASSERT_EQ(analytics.SentEvents().size(), 2u);
  EXPECT_EQ(analytics.SentEvents()[1].kind, PublisherEventKind::LevelCompleted);
}

TEST(PublisherLine, EveryWrittenLineReadsBackAsTheSameReport) {
  // Level and name stay empty for kinds that do not use them, so equality also shows that the
  // parser fills in nothing extra.
  auto event = [](int number, PublisherEventKind kind, std::string level = {},
                  std::string name = {}, std::optional<double> value = std::nullopt) {
    PublisherEvent e;
    e.number = number;
    e.kind = kind;
    e.level = std::move(level);
    e.name = std::move(name);
    e.value = value;
    return e;
  };
  // Event 6 has quotes in its name to test escaping. Event 7 has no value: a design line without a
  // "value" key is refused by the parser, so the formatter has to write the absence out for it to
  // read back as empty.
  const std::vector<PublisherEvent> events = {
      event(1, PublisherEventKind::GameplayStarted),
      event(2, PublisherEventKind::LevelStarted, "7"),
      event(3, PublisherEventKind::LevelFailed),
      event(4, PublisherEventKind::LevelCompleted),
      event(5, PublisherEventKind::MainMenuLoaded),
      event(6, PublisherEventKind::Design, "", "RV:Closed:\"q\"", 2.5),
      event(7, PublisherEventKind::Design, "", "Level:7:Duration"),
  };
  for (const PublisherEvent& sent : events) {
    const std::string line = FormatPublisherLine(sent);
    PublisherLine read = ParsePublisherLine(line);
    // Stops here on a failed parse, since the next check dereferences the event.
    ASSERT_TRUE(read.event) << line << ": " << read.error;
    EXPECT_EQ(*read.event, sent) << line;
  }
}

TEST(PublisherLine, ADamagedLineSaysWhatIsWrongWithIt) {
  struct Case {
    const char* line;
    const char* error;  // a part of the message
  };
  // Each line has one fault, and the message must name the key or problem at hand. The number "n"
  // must be a whole number from 1 up that fits an int: 0, 1.5 and 99999999999 all fail. A level
  // given as 3 or a value given as "1" has the wrong type, which is refused and not converted.
  const Case cases[] = {
      {R"({"n": 3, "event": "level_sta)", "not JSON"},
      {"", "not JSON"},
      {"[1, 2]", "not a JSON object"},
      {R"({"n": [[[1]]], "event": "design"})", "nested deeper"},
      {R"({"event": "level_failed"})", "\"n\""},
      {R"({"n": 0, "event": "level_failed"})", "\"n\""},
      {R"({"n": 1.5, "event": "level_failed"})", "\"n\""},
      {R"({"n": 99999999999, "event": "level_failed"})", "\"n\""},
      {R"({"n": 1})", "\"event\""},
      {R"({"n": 1, "event": "level_lost"})", "unknown event \"level_lost\""},
      {R"({"n": 1, "event": "level_started"})", "\"level\""},
      {R"({"n": 1, "event": "level_started", "level": 3})", "\"level\""},
      {R"({"n": 1, "event": "design", "value": 1})", "\"name\""},
      {R"({"n": 1, "event": "design", "name": "X"})", "\"value\""},
      {R"({"n": 1, "event": "design", "name": "X", "value": "1"})", "\"value\""},
  };
  for (const Case& c : cases) {
    PublisherLine read = ParsePublisherLine(c.line);
    // A refused line gives no event at all, not a partly filled one.
    EXPECT_FALSE(read.event) << c.line;
    EXPECT_NE(read.error.find(c.error), std::string::npos) << c.line << " -> " << read.error;
  }
}

}  // namespace
}  // namespace engine
