// The balance report's reading of a level's event stream, and the shipped
// binary writing it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/balance_report.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shipped_game.h"

namespace {

namespace fs = std::filesystem;

// Plays the game's part towards the balance report: it sends events at chosen times, together with
// facts the report reads alongside them. Facts keep their values from one event to the next, so a
// test changes a fact just before the event that should see it. A level is closed by the start of
// the next one or by EndLevel, and its figures are checked after that. The last test has the built
// game write the report itself.
struct Feed {
  app::BalanceReport report;
  app::GameFacts facts;
  // `arg` is JSON text, so a string argument carries its own quotes and "null" stands for none.
  void At(double time, const char* event, const char* arg = "null") {
    facts.time = time;
    report.OnEvent(event, arg, facts);
  }
};

TEST(BalanceReport, ALostAndRevivedLevelThatIsWonReadsAsWonWithItsDeath) {
  Feed f;
  f.facts.levelNumber = 4;
  f.facts.storedCoins = 100;
  f.facts.characterLevel = 1;
  f.At(0.0, "onLevelGenerationStarted");
  // Set only now, as the layout is not yet known when generation starts.
  f.facts.layout = "data/levels/layouts/cycle_d";
  f.At(0.5, "onLevelGenerationComplete");
  f.At(1.5, "onGameStateEntered");
  f.At(2.0, "onFoodAboutToBeEaten", "\"AppleL1\"");
  f.At(2.5, "onFoodAboutToBeEaten", "\"Burger1\"");
  f.facts.characterLevel = 2;
  f.At(3.0, "onFoodAboutToBeEaten", "\"AppleL2\"");
  f.At(9.5, "onRunnerStateEntered");
  // Half a second before the loss, recent enough to be named as its cause.
  f.At(12.0, "onPlayerHitObstacle", "\"Saw\"");
  f.At(12.5, "onGameLostStateEntered");
  f.At(15.5, "onRunnerStateEntered");  // revived where it died
  f.At(20.0, "onBossFightStarted");
  f.facts.levelCoins = 12;
  f.At(30.0, "onBossHitWater");
  f.facts.landingMultiplier = 3;
  f.At(31.0, "onGameWonStateEntered");
  // Must change before the next event, which closes the level: 136 - 100 = 36 coins banked, which
  // is also the 12 picked up times the multiplier 3.
  f.facts.storedCoins = 136;
  f.At(35.0, "onLevelGenerationStarted");  // the next level closes this one

  // The level that has just begun at 35.0 is not listed until it is closed.
  ASSERT_EQ(f.report.Levels().size(), 1u);
  const nlohmann::ordered_json level = f.report.Levels().front().ToJson();
  EXPECT_EQ(level["level"], 4);
  EXPECT_EQ(level["layout"], "data/levels/layouts/cycle_d");
  EXPECT_EQ(level["highest_island_level"], 2);
  EXPECT_EQ(level["food_eaten_by_level"], (nlohmann::json{{"1", 2}, {"2", 1}}));
  // From 1.5, when play starts, to 9.5, when the bridge is entered.
  EXPECT_DOUBLE_EQ(level["phase_seconds"]["island"].get<double>(), 8.0);
  // Two stretches add up: 9.5 to the death at 12.5, then from the revival at 15.5 to the fight at
  // 20.0. The 3 seconds between them count as lost.
  EXPECT_DOUBLE_EQ(level["phase_seconds"]["bridge"].get<double>(), 3.0 + 4.5);
  EXPECT_DOUBLE_EQ(level["phase_seconds"]["lost"].get<double>(), 3.0);
  // The won phase runs from 31.0 until the next level starts at 35.0.
  EXPECT_DOUBLE_EQ(level["phase_seconds"]["won"].get<double>(), 4.0);
  ASSERT_EQ(level["deaths"].size(), 1u);
  EXPECT_EQ(level["deaths"][0]["cause"], "obstacle Saw");
  EXPECT_EQ(level["deaths"][0]["phase"], "bridge");
  EXPECT_EQ(level["revives"], 1);
  EXPECT_EQ(level["landing_multiplier"], 3);
  EXPECT_EQ(level["coins_picked"], 12);
  EXPECT_EQ(level["coins_banked"], 36);
  EXPECT_EQ(level["ending"], "won");
}

TEST(BalanceReport, DeathsWithoutAFreshHitAreTheWaterOnTheIslandAndCapsAreKept) {
  Feed f;
  f.At(0.0, "onLevelGenerationStarted");
  f.At(1.0, "onGameStateEntered");
  // Four seconds before the loss, against half a second in the test above, so the rock is no
  // longer blamed.
  f.At(2.0, "onPlayerHitObstacle", "\"Rock\"");
  f.At(6.0, "onGameLostStateEntered");  // long after the hit: it walked into the sea
  f.At(10.0, "onLevelGenerationStarted");
  f.At(11.0, "onGameStateEntered");
  // No further level starts here, so the second one is closed by hand.
  f.report.EndLevel(f.facts, /*capped=*/true);
  ASSERT_EQ(f.report.Levels().size(), 2u);
  EXPECT_EQ(f.report.Levels()[0].deaths.at(0).cause, "water");
  EXPECT_EQ(f.report.Levels()[0].ending, app::LevelEnding::Lost);
  EXPECT_EQ(f.report.Levels()[1].ending, app::LevelEnding::Capped);
  const nlohmann::ordered_json all = f.report.ToJson();
  EXPECT_EQ(all["lost"], 1);
  EXPECT_EQ(all["capped"], 1);
  const engine::Bitmap plot = f.report.Plot();
  EXPECT_GT(plot.width, 0);
  EXPECT_GT(plot.height, 0);
}

TEST(BalanceReport, FoodLevelsAreReadFromTheFoodsNames) {
  struct Case {
    const char* name;
    int level;
  };
  // Zero means that no level could be read. A digit alone is not enough: Thing7 and L123 both give
  // 0, while Burger3 does without the L.
  const Case cases[] = {{"AppleL1", 1}, {"Burger3", 3}, {"CakeL2", 2}, {"Pie", 0},
                        {"Thing7", 0},  {"", 0},        {"L123", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(app::BalanceReport::FoodLevelFromName(c.name), c.level) << c.name;
}

TEST(BalanceReport, TheBinaryWritesTheReportAndItsPlot) {
  const test_support::ScratchDir scratch("balance-report");
  const fs::path& dir = scratch.Path();
  const auto run = test_support::RunShippedGame(
      "--headless --bot --levels 2 --data-dir " + dir.string() + " --report " +
      (dir / "r.json").string() + " --report-png " + (dir / "r.png").string());
  ASSERT_EQ(run.code, 0) << run.err;
  std::ifstream in(dir / "r.json");
  const nlohmann::json report = nlohmann::json::parse(in);
  ASSERT_EQ(report["levels"].size(), 2u);
  for (const auto& level : report["levels"]) {
    EXPECT_FALSE(level["layout"].get<std::string>().empty());
    EXPECT_GE(level["highest_island_level"].get<int>(), 1);
    EXPECT_GT(level["phase_seconds"]["island"].get<double>(), 0.0);
    // The bot may win or lose, so only a definite ending is required, not a particular one.
    EXPECT_NE(level["ending"], "unfinished");
  }
  // A missing picture fails here as well, because file_size throws for a path that does not exist.
  EXPECT_GT(fs::file_size(dir / "r.png"), 0u);
}

}  // namespace
