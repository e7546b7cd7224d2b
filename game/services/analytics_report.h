#pragma once
// The summary of a publisher analytics file (publisher_analytics.jsonl), as
// `chompion --report-analytics FILE` prints it: how many levels were started,
// completed and failed, and the median of each phase duration the analytics
// manager reported.
//
// A level is started by a "level_started" report and ends at the next
// "level_completed" or "level_failed". A revive on the island reports the
// level started again: a "level_started" of the same level after a death
// ("Fail_combat:..." or "Fail_projectiles:...") while the level is still
// open counts as resumed, not as a new level. A level still open when the
// next one starts, when a new run begins (its "n" starts again from 1) or
// at the end of the file counts as unfinished.
//
// A line that is not a report is skipped with an error naming its line
// number; the rest of the file is still summarised. Blank lines are ignored.
//
//   std::ifstream in(path);
//   game::AnalyticsSummary summary = game::SummarizePublisherAnalytics(in);
//   for (const std::string& e : summary.errors) std::cerr << e << "\n";
//   std::cout << summary.ToJson().dump(2) << "\n";
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace game {

struct AnalyticsSummary {
  int lines = 0;  // reports read (damaged lines not counted)
  int damagedLines = 0;
  int runs = 0;
  int levelsStarted = 0;
  int levelsCompleted = 0;
  int levelsFailed = 0;
  int levelsUnfinished = 0;
  int resumedAfterRevive = 0;
  int failCombat = 0;       // deaths once the arena was reached
  int failProjectiles = 0;  // deaths before it
  // Medians in seconds; nothing when the file has no such duration.
  std::optional<double> medianIsland, medianBridge, medianArena, medianLevel, medianTotal;
  // "line 7: not JSON (...)", one per damaged line, in file order.
  std::vector<std::string> errors;

  // {"lines": ..., "damaged_lines": ..., "runs": ..., "levels_started": ...,
  //  "levels_completed": ..., "levels_failed": ..., "levels_unfinished": ...,
  //  "resumed_after_revive": ..., "fail_combat": ..., "fail_projectiles": ...,
  //  "median_seconds": {"island": s, "bridge": s, "arena": s, "level": s, "total": s}}
  // with each median rounded to milliseconds, or null.
  nlohmann::ordered_json ToJson() const;
};

AnalyticsSummary SummarizePublisherAnalytics(std::istream& in);

}  // namespace game
