// The summary of a publisher analytics file, from small hand-made files.
#include "game/services/analytics_report.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace game {
namespace {

AnalyticsSummary Summarize(const std::string& text) {
  std::istringstream in(text);
  return SummarizePublisherAnalytics(in);
}

// Two runs: a won level; a level lost after a revive on the island (with a
// garbled line in it); a level the run left open; the same level won in the
// next run.
constexpr const char* kTwoRuns = R"({"n": 1, "event": "main_menu_loaded"}
{"n": 2, "event": "gameplay_started"}
{"n": 3, "event": "level_started", "level": "1"}
{"n": 4, "event": "design", "name": "Level:1:RunnerSegmentEntered", "value": 0}
{"n": 5, "event": "design", "name": "FruitsCollected:Level:1", "value": 9}
{"n": 6, "event": "design", "name": "Island:Level:1:Duration", "value": 10}
{"n": 7, "event": "design", "name": "Bridge:Level:1:Duration", "value": 4}
{"n": 8, "event": "design", "name": "Level:1:Duration", "value": 30}
{"n": 9, "event": "design", "name": "ProjectileHits:Level:1", "value": 2}
{"n": 10, "event": "design", "name": "Arena:Level:1:Duration", "value": 16}
{"n": 11, "event": "level_completed"}
{"n": 12, "event": "design", "name": "Level:1:TotalDuration", "value": 33}
{"n": 13, "event": "main_menu_loaded"}
{"n": 14, "event": "gameplay_started"}
{"n": 15, "event": "level_started", "level": "2"}
{"n": 16, "event": "design", "name": "Fail_projectiles:Level:2", "value": 0}
{"n": 17, "event": "main_menu_loaded"}
{"n": 18, "event": "gameplay_started"}
{"n": 19, "event": "level_started", "level": "2"}
{"n": 20, "event": "design", "name": "Level:2:RunnerSegmentEntered", "value": 0}
{"n": 21, "event": "design", "name": "Island:Level:2:Duration", "value": 20}
{"n": 22, "event": "design", "name": "Bridge:Level:2:Dura
{"n": 23, "event": "design", "name": "Bridge:Level:2:Duration", "value": 5}
{"n": 24, "event": "design", "name": "Fail_combat:Level:2", "value": 0}
{"n": 25, "event": "level_failed"}

{"n": 26, "event": "main_menu_loaded"}
{"n": 27, "event": "gameplay_started"}
{"n": 28, "event": "level_started", "level": "2"}
{"n": 1, "event": "main_menu_loaded"}
{"n": 2, "event": "gameplay_started"}
{"n": 3, "event": "level_started", "level": "2"}
{"n": 4, "event": "design", "name": "Island:Level:2:Duration", "value": 30}
{"n": 5, "event": "design", "name": "Bridge:Level:2:Duration", "value": 7}
{"n": 6, "event": "design", "name": "Arena:Level:2:Duration", "value": null}
{"n": 7, "event": "level_completed"}
{"n": 8, "event": "design", "name": "Level:2:TotalDuration", "value": 40}
)";

TEST(AnalyticsReport, ASmallFileIsSummarisedAndItsGarbledLineNamed) {
  AnalyticsSummary s = Summarize(kTwoRuns);
  EXPECT_EQ(s.lines, 35);
  EXPECT_EQ(s.damagedLines, 1);
  ASSERT_EQ(s.errors.size(), 1u);
  EXPECT_EQ(s.errors[0].rfind("line 22: not JSON", 0), 0u) << s.errors[0];
  EXPECT_EQ(s.runs, 2);
  EXPECT_EQ(s.levelsStarted, 4);
  EXPECT_EQ(s.levelsCompleted, 2);
  EXPECT_EQ(s.levelsFailed, 1);
  EXPECT_EQ(s.levelsUnfinished, 1);  // level 2, open when the first run ended
  EXPECT_EQ(s.resumedAfterRevive, 1);
  EXPECT_EQ(s.failCombat, 1);
  EXPECT_EQ(s.failProjectiles, 1);
  EXPECT_EQ(s.medianIsland, 20.0);
  EXPECT_EQ(s.medianBridge, 5.0);
  EXPECT_EQ(s.medianArena, 16.0);  // the null value is no duration
  EXPECT_EQ(s.medianLevel, 30.0);
  EXPECT_EQ(s.medianTotal, 36.5);  // the mean of the middle two

  const nlohmann::ordered_json json = s.ToJson();
  EXPECT_EQ(json["levels_started"], 4);
  EXPECT_EQ(json["median_seconds"]["total"], 36.5);
}

TEST(AnalyticsReport, ALevelStartedAgainWithoutADeathIsANewLevelAndTheOldOneUnfinished) {
  // A stuck level the run reloaded: no death, no end report, the same level again.
  AnalyticsSummary s = Summarize(R"({"n": 1, "event": "level_started", "level": "4"}
{"n": 2, "event": "level_started", "level": "4"}
{"n": 3, "event": "design", "name": "Fail_projectiles:Level:4", "value": 0}
{"n": 4, "event": "level_started", "level": "5"}
{"n": 5, "event": "level_completed"}
)");
  EXPECT_EQ(s.levelsStarted, 3);
  EXPECT_EQ(s.levelsUnfinished, 2);
  EXPECT_EQ(s.resumedAfterRevive, 0);
  EXPECT_EQ(s.levelsCompleted, 1);
}

TEST(AnalyticsReport, AFileWithoutReportsHasNoMedians) {
  AnalyticsSummary s = Summarize("\n\ngarbage\n");
  EXPECT_EQ(s.lines, 0);
  EXPECT_EQ(s.runs, 0);
  EXPECT_EQ(s.damagedLines, 1);
  ASSERT_EQ(s.errors.size(), 1u);
  EXPECT_EQ(s.errors[0].rfind("line 3:", 0), 0u);
  EXPECT_FALSE(s.medianIsland);
  EXPECT_TRUE(s.ToJson()["median_seconds"]["island"].is_null());
}

}  // namespace
}  // namespace game
