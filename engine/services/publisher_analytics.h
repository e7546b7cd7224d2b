#pragma once
// PublisherAnalytics: the local stand-in for the analytics part of the
// publisher's ad, analytics and remote-configuration service. It offers the
// reports a real one takes: gameplay started, level started (with the level
// id as text), level failed, level completed, main menu loaded, and a design
// event with a name and a 32-bit float value. It knows nothing of the game.
//
// Every report goes, one JSON object a line, to publisher_analytics.jsonl in
// the data folder (appended; or stays in memory when there is none). `n`
// counts the reports of this run from 1, so a file that several runs wrote
// shows where each run began:
//
//   {"n": 1, "event": "main_menu_loaded"}
//   {"n": 2, "event": "gameplay_started"}
//   {"n": 3, "event": "level_started", "level": "12"}
//   {"n": 4, "event": "design", "name": "Island:Level:12:Duration", "value": 8.25}
//   {"n": 5, "event": "level_failed"}
//   {"n": 6, "event": "level_completed"}
//
// A design value is written as the shortest decimal that reads back as the
// same 32-bit float; a value that is not a finite number is written as null.
// Each line is flushed as it is sent, so a crash keeps every report made
// before it. A file that cannot be written is reported once; the reports
// still stay in memory.
//
//   engine::PublisherAnalytics analytics({.dataDir = dir}, log);
//   analytics.LevelStarted("3");
//   analytics.DesignEvent("Level:3:RunnerSegmentEntered", 0.0f);
//
// ParsePublisherLine reads one line of such a file back, for tools.
//
// Every log line starts with "publisher-analytics:".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/line_file.h"
#include "engine/base/log.h"

namespace engine {

inline constexpr std::string_view kPublisherAnalyticsFile = "publisher_analytics.jsonl";

enum class PublisherEventKind {
  GameplayStarted,
  LevelStarted,
  LevelFailed,
  LevelCompleted,
  MainMenuLoaded,
  Design,
};

// The kind as the file names it: "gameplay_started", "design", ...
std::string_view PublisherEventKindName(PublisherEventKind kind);

struct PublisherEvent {
  int number = 0;  // 1 for the first report of a run
  PublisherEventKind kind = PublisherEventKind::Design;
  std::string level;            // level started only
  std::string name;             // design events only
  std::optional<double> value;  // design events; nothing when the value was not finite

  bool operator==(const PublisherEvent&) const = default;
};

// One line of the file, without its line break.
std::string FormatPublisherLine(const PublisherEvent& event);

// A line read back: the event, or why the line is not one (`error` set).
struct PublisherLine {
  std::optional<PublisherEvent> event;
  std::string error;
};
PublisherLine ParsePublisherLine(std::string_view line);

struct PublisherAnalyticsDef {
  // The reports go to <dataDir>/publisher_analytics.jsonl; "" keeps them in memory only.
  std::string dataDir;
};

class PublisherAnalytics {
 public:
  // The log must outlive the service.
  PublisherAnalytics(PublisherAnalyticsDef def, Log& log);
  PublisherAnalytics(const PublisherAnalytics&) = delete;
  PublisherAnalytics& operator=(const PublisherAnalytics&) = delete;

  void GameplayStarted();
  void LevelStarted(std::string_view levelId);
  void LevelFailed();
  void LevelCompleted();
  void MainMenuLoaded();
  void DesignEvent(std::string_view name, float value);

  // Every report sent so far, in order.
  const std::vector<PublisherEvent>& SentEvents() const { return sent_; }
  // "" when the reports stay in memory.
  const std::string& Path() const { return file_.Path(); }

 private:
  void Send(PublisherEventKind kind, std::string_view level = {}, std::string_view name = {},
            std::optional<double> value = std::nullopt);

  LineFile file_;
  std::vector<PublisherEvent> sent_;
};

}  // namespace engine
