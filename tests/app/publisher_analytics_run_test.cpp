// The publisher's analytics of a bot run of the real game binary, and their
// summary by --report-analytics.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/scratch_dir.h"
#include "tests/support/shipped_game.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Strings = std::vector<std::string>;

using test_support::LastJsonLine;

// The reports of the first level, up to its end, each as its event or its
// design name with the level number as "L"; the videos' reports are left
// out (the bot takes offers as they come).
Strings FirstLevel(const fs::path& file) {
  Strings out;
  std::ifstream in(file);
  for (std::string text; std::getline(in, text);) {
    const json line = json::parse(text);
    std::string name = line["event"];
    if (name == "design")
      name = std::regex_replace(line["name"].get<std::string>(), std::regex("Level:1(?=:|$)"),
                                "Level:L");
    if (name.starts_with("RV:")) continue;
    out.push_back(name);
    if (name == "Level:L:TotalDuration" || name == "level_failed") break;
  }
  return out;
}

TEST(PublisherAnalyticsRun, ABotRunsReportsSumUpToTheBotsLevelsAndTheFirstWinIsInOrder) {
  test_support::ScratchDir dir("publisher-run");
  const fs::path file = dir / "publisher_analytics.jsonl";
  auto run = test_support::RunShippedGame("--headless --bot --levels 3 --data-dir " + dir.String());
  ASSERT_EQ(run.code, 0) << run.err;
  const json bot = LastJsonLine(run.out);

  auto report = test_support::RunShippedGame("--report-analytics " + file.string());
  ASSERT_EQ(report.code, 0) << report.err;
  const json summary = json::parse(report.out);
  EXPECT_EQ(summary["damaged_lines"], 0);
  EXPECT_EQ(summary["runs"], 1);
  EXPECT_EQ(summary["levels_started"], bot["levels"]) << report.out << run.out;
  EXPECT_EQ(summary["levels_completed"], bot["won"]) << report.out << run.out;
  EXPECT_EQ(summary["levels_failed"], bot["lost"]) << report.out << run.out;
  EXPECT_GT(summary["median_seconds"]["island"].get<double>(), 0.0);
  EXPECT_GT(summary["median_seconds"]["total"].get<double>(),
            summary["median_seconds"]["island"].get<double>());

  if (bot["won"] == 3) {
    const Strings won = {"main_menu_loaded",        "gameplay_started",
                         "level_started",           "Level:L:RunnerSegmentEntered",
                         "FruitsCollected:Level:L", "Island:Level:L:Duration",
                         "Bridge:Level:L:Duration", "Level:L:Duration",
                         "ProjectileHits:Level:L",  "Arena:Level:L:Duration",
                         "level_completed",         "Level:L:TotalDuration"};
    EXPECT_EQ(FirstLevel(file), won);
  }

  // A damaged line is named by its number and skipped; the rest still counts.
  std::ofstream(file, std::ios::app) << "{\"n\": 9999, \"event\": \"lev\n";
  std::ifstream lines(file);
  const int damagedLine = static_cast<int>(
      std::count(std::istreambuf_iterator<char>(lines), std::istreambuf_iterator<char>(), '\n'));
  auto damaged = test_support::RunShippedGame("--report-analytics " + file.string());
  EXPECT_EQ(damaged.code, 1);
  EXPECT_NE(damaged.err.find(file.string() + " line " + std::to_string(damagedLine) + ": not JSON"),
            std::string::npos)
      << damaged.err;
  EXPECT_EQ(json::parse(damaged.out)["levels_started"], summary["levels_started"]);

  auto missing = test_support::RunShippedGame("--report-analytics " + (dir / "none").string());
  EXPECT_EQ(missing.code, 1);
  EXPECT_TRUE(missing.out.empty());
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
}

}  // namespace
