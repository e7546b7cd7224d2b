/*
 * Reduces a stream of analytics lines to counts and median durations. SummarizePublisherAnalytics
 * parses line by line, books damaged lines itself and feeds the rest in file order to a Tally,
 * which tracks at most one open level and writes counts straight into the summary. Durations
 * collect in vectors until Finish, which must run once after the last Add: before it the medians
 * are unset and a still open level is uncounted.
 */
#include "game/services/analytics_report.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "engine/services/publisher_analytics.h"

namespace game {

namespace {

using engine::PublisherEventKind;

// Whether `name` is prefix, a decimal level number, suffix: "Island:Level:", "12", ":Duration".
bool NamesLevel(std::string_view name, std::string_view prefix, std::string_view suffix) {
  // The <= demands at least one character between prefix and suffix, so all_of never sees an empty
  // number, and it keeps substr's length from wrapping. For "Level:3:Duration", 16 characters less
  // 6 and 9 leaves "3".
  if (name.size() <= prefix.size() + suffix.size()) return false;
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  std::string_view number = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  return std::all_of(number.begin(), number.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Takes a copy so that sorting leaves the caller's list alone. {9, 2, 4} gives 4; {9, 2, 4, 11}
// sorts to 2, 4, 9, 11 and gives (4 + 9) / 2 = 6.5.
std::optional<double> Median(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  return (values[middle - 1] + values[middle]) / 2.0;
}

// Scales to milliseconds, rounds and scales back: 12.34567 becomes 12346, then 12.346.
nlohmann::ordered_json Seconds(const std::optional<double>& value) {
  if (!value) return nullptr;
  return std::round(*value * 1000.0) / 1000.0;
}

// Follows the levels through the reports, one after another.
class Tally {
 public:
  explicit Tally(AnalyticsSummary& summary) : s_(summary) {}

  void Add(const engine::PublisherEvent& event) {
    ++s_.lines;
    // A run numbers its reports from 1: a number that does not go up is a new run.
    if (!lastNumber_ || event.number <= *lastNumber_) {
      ++s_.runs;
      CloseUnfinished();
    }
    lastNumber_ = event.number;
    switch (event.kind) {
      case PublisherEventKind::LevelStarted:
        // All three conditions are needed. Start "4", Fail_combat:Level:4, start "4" counts one
        // start and one resume; without the death between them the first counts as unfinished and
        // the second as a new start.
        if (open_ && openLevel_ == event.level && diedSinceStart_) {
          ++s_.resumedAfterRevive;
          diedSinceStart_ = false;
          break;
        }
        CloseUnfinished();
        open_ = true;
        openLevel_ = event.level;
        diedSinceStart_ = false;
        ++s_.levelsStarted;
        break;
      case PublisherEventKind::LevelCompleted:
        ++s_.levelsCompleted;
        open_ = false;
        break;
      case PublisherEventKind::LevelFailed:
        ++s_.levelsFailed;
        open_ = false;
        break;
      case PublisherEventKind::Design:
        AddDesign(event);
        break;
      case PublisherEventKind::GameplayStarted:
      case PublisherEventKind::MainMenuLoaded:
        break;
    }
  }

  void Finish() {
    CloseUnfinished();
    s_.medianIsland = Median(island_);
    s_.medianBridge = Median(bridge_);
    s_.medianArena = Median(arena_);
    s_.medianLevel = Median(level_);
    s_.medianTotal = Median(total_);
  }

 private:
  void CloseUnfinished() {
    if (open_) ++s_.levelsUnfinished;
    open_ = false;
  }

  void AddDesign(const engine::PublisherEvent& event) {
    const std::string_view name = event.name;
    // Deaths count with or without a value; the empty suffix means the name must end in the level
    // number.
    if (NamesLevel(name, "Fail_combat:Level:", "")) {
      ++s_.failCombat;
      diedSinceStart_ = true;
    } else if (NamesLevel(name, "Fail_projectiles:Level:", "")) {
      ++s_.failProjectiles;
      diedSinceStart_ = true;
    }
    if (!event.value) return;
    const double value = *event.value;
    // At most one pattern fits a name: "Level:3:TotalDuration" does not end in ":Duration", and
    // "Island:Level:3:Duration" does not start with "Level:".
    if (NamesLevel(name, "Island:Level:", ":Duration"))
      island_.push_back(value);
    else if (NamesLevel(name, "Bridge:Level:", ":Duration"))
      bridge_.push_back(value);
    else if (NamesLevel(name, "Arena:Level:", ":Duration"))
      arena_.push_back(value);
    else if (NamesLevel(name, "Level:", ":Duration"))
      level_.push_back(value);
    else if (NamesLevel(name, "Level:", ":TotalDuration"))
      total_.push_back(value);
  }

  AnalyticsSummary& s_;
  std::optional<int> lastNumber_;
  bool open_ = false;
  std::string openLevel_;
  bool diedSinceStart_ = false;
  std::vector<double> island_, bridge_, arena_, level_, total_;
};

}  // namespace

// Keys come out in the order written here; plain nlohmann::json would sort them.
nlohmann::ordered_json AnalyticsSummary::ToJson() const {
  return {{"lines", lines},
          {"damaged_lines", damagedLines},
          {"runs", runs},
          {"levels_started", levelsStarted},
          {"levels_completed", levelsCompleted},
          {"levels_failed", levelsFailed},
          {"levels_unfinished", levelsUnfinished},
          {"resumed_after_revive", resumedAfterRevive},
          {"fail_combat", failCombat},
          {"fail_projectiles", failProjectiles},
          {"median_seconds",
           {{"island", Seconds(medianIsland)},
            {"bridge", Seconds(medianBridge)},
            {"arena", Seconds(medianArena)},
            {"level", Seconds(medianLevel)},
            {"total", Seconds(medianTotal)}}}};
}

AnalyticsSummary SummarizePublisherAnalytics(std::istream& in) {
  AnalyticsSummary summary;
  Tally tally(summary);
  std::string text;
  // Counts blank and damaged lines too, so an error's number matches the line in the file.
  for (int lineNumber = 1; std::getline(in, text); ++lineNumber) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }))
      continue;
    engine::PublisherLine line = engine::ParsePublisherLine(text);
    if (!line.event) {
      ++summary.damagedLines;
      summary.errors.push_back(fmt::format("line {}: {}; skipped", lineNumber, line.error));
      continue;
    }
    tally.Add(*line.event);
  }
  tally.Finish();
  return summary;
}

}  // namespace game
