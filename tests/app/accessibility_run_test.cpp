// The accessibility options in the shipped game, played by the bot: the
// presentation options leave the run's trace as it is, byte for byte; the two
// that touch the fight change it only from the fight on, and still win.
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "app/bot.h"
#include "app/game_app.h"
#include "game/boss/boss_fight_state.h"
#include "game/core/save_data_manager.h"
#include "game/level/bonus_distance_block.h"
#include "game/level/level_generator.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shipped_game.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct BotRun {
  int code = -1;
  std::string out;
  json summary;
  std::vector<std::string> trace;  // its lines
  json save;                       // --dump-save afterwards
};

fs::path FreshDir(const std::string& name) {
  static std::deque<test_support::ScratchDir> dirs;
  return dirs.emplace_back("access-" + name).Path();
}

// Two levels of seed 3 from a fresh save, with these options on.
BotRun Play(const std::string& options) {
  static int runs = 0;
  const fs::path dir = FreshDir(std::to_string(runs++));
  const fs::path trace = dir / "trace.jsonl";
  std::string args = "--headless --bot --levels 2 --seed 3 --data-dir " + dir.string() +
                     " --trace " + trace.string();
  if (!options.empty()) args += " --accessibility " + options;
  const test_support::GameRun run = test_support::RunShippedGame(args);
  BotRun r;
  r.code = run.code;
  r.out = run.out + run.err;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);)
    if (!line.empty() && line.front() == '{') r.summary = json::parse(line);
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) r.trace.push_back(line);
  const test_support::GameRun dump =
      test_support::RunShippedGame("--dump-save --data-dir " + dir.string());
  if (dump.code == 0) r.save = json::parse(dump.out);
  return r;
}

const BotRun& Baseline() {
  static const BotRun run = Play("");
  return run;
}

// The trace's lines before the first that names `event`.
std::vector<std::string> Before(const std::vector<std::string>& trace, const std::string& event) {
  std::vector<std::string> out;
  for (const std::string& line : trace) {
    if (json::parse(line)["event"] == event) break;
    out.push_back(line);
  }
  return out;
}

// Frames from the first kick's slow-motion point to its end point.
int SlowMotionFrames(const std::vector<std::string>& trace) {
  int start = -1;
  for (const std::string& text : trace) {
    const json line = json::parse(text);
    if (line["event"] == "onCharacterKickSlowMotionPointReached" && start < 0)
      start = line["frame"].get<int>();
    if (line["event"] == "onCharacterKickSlowMotionEndPointReached" && start >= 0)
      return line["frame"].get<int>() - start;
  }
  return -1;
}

void ExpectWon(const BotRun& run) {
  ASSERT_EQ(run.code, 0) << run.out;
  EXPECT_EQ(run.summary["won"], 2) << run.out;
}

TEST(AccessibilityRun, PresentationOptionsLeaveTheTraceByteForByte) {
  const BotRun& base = Baseline();
  ExpectWon(base);
  ASSERT_GT(base.trace.size(), 100u);
  for (const char* options :
       {"left-handed", "colour-blind", "large-text", "left-handed,colour-blind,large-text"}) {
    SCOPED_TRACE(options);
    const BotRun run = Play(options);
    ExpectWon(run);
    EXPECT_TRUE(run.trace == base.trace);
    EXPECT_EQ(run.summary["coins_banked"], base.summary["coins_banked"]);
    EXPECT_EQ(run.summary["frames"], base.summary["frames"]);
  }
}

TEST(AccessibilityRun, TheOptionsAreStoredInTheSave) {
  const BotRun& base = Baseline();
  for (const char* key :
       {"LeftHanded", "HoldToPunch", "ReducedMotion", "ColorBlindColors", "LargeText"})
    EXPECT_EQ(base.save[key], false) << key;
  const BotRun run = Play("hold-to-punch,large-text");
  EXPECT_EQ(run.save["HoldToPunch"], true);
  EXPECT_EQ(run.save["LargeText"], true);
  EXPECT_EQ(run.save["LeftHanded"], false);
}

// The bot holds its finger down through the fight instead of tapping: the
// run is the same up to the fight, and the held punches still win it.
TEST(AccessibilityRun, HoldToPunchChangesTheRunOnlyFromTheFightAndStillWins) {
  const BotRun run = Play("hold-to-punch");
  ExpectWon(run);
  const auto before = Before(run.trace, "onBossFightStarted");
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(before == Before(Baseline().trace, "onBossFightStarted"));
}

// No hit-stop: the run is the same up to the first landed punch. The kick's
// slow motion is shorter, and the bot still wins.
TEST(AccessibilityRun, ReducedMotionShortensTheSlowMotionAndChangesNothingBeforeThePunches) {
  const BotRun run = Play("reduced-motion");
  ExpectWon(run);
  const auto before = Before(run.trace, "onBossGotPunched");
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(before == Before(Baseline().trace, "onBossGotPunched"));
  const int normal = SlowMotionFrames(Baseline().trace);
  const int reduced = SlowMotionFrames(run.trace);
  ASSERT_GT(normal, 0);
  ASSERT_GT(reduced, 0);
  // A full gauge ends either early, so the gain is less than the scales' ratio.
  EXPECT_LT(reduced, normal) << reduced << " frames against " << normal;
}

TEST(AccessibilityRun, AnUnknownOptionIsRefusedAndNothingRuns) {
  const fs::path dir = FreshDir("bad");
  const test_support::GameRun run = test_support::RunShippedGame(
      "--headless --frames 5 --accessibility left-handed,sparkly --data-dir " + dir.string());
  EXPECT_NE(run.code, 0);
  EXPECT_NE((run.out + run.err).find("sparkly is not an accessibility option"), std::string::npos)
      << run.out << run.err;
  EXPECT_FALSE(fs::exists(dir / "chompion.log"));
}

// A held finger punches at the rates the bot taps at with its default skill,
// as the shipped game's fight is authored.
TEST(AccessibilityRun, HoldToPunchTapsAtTheBotsDefaultRates) {
  const fs::path dir = FreshDir("rates");
  app::AppOptions options;
  options.headless = true;
  options.dataDir = dir.string();
  app::GameApp game(options);
  ASSERT_TRUE(game.Boot());
  for (int i = 0; i < 600 && !game::BossFightState::SceneInstance(); ++i) game.Step(1.0f / 60.0f);
  const auto* fight = game::BossFightState::SceneInstance();
  ASSERT_NE(fight, nullptr);
  const app::BotTapRates rates = app::TapRatesForSkill(app::AppOptions{}.botSkill);
  EXPECT_EQ(fight->holdPunchFrames, rates.punchFrames);
  EXPECT_EQ(fight->holdLaunchFrames, rates.launchFrames);
  game.Quit();
}

// How a colour looks with one kind of cone missing (full-severity
// protanopia, deuteranopia, tritanopia), on linear RGB.
glm::vec3 Linear(glm::vec3 c) {
  for (int i = 0; i < 3; ++i)
    c[i] = c[i] <= 0.04045f ? c[i] / 12.92f : std::pow((c[i] + 0.055f) / 1.055f, 2.4f);
  return c;
}
const glm::mat3 kColourBlindness[] = {
    // glm is column-major: each row of the published matrix is a column here.
    glm::transpose(glm::mat3(0.152286f, 1.052583f, -0.204868f, 0.114503f, 0.786281f, 0.099216f,
                             -0.003882f, -0.048116f, 1.051998f)),
    glm::transpose(glm::mat3(0.367322f, 0.860646f, -0.227968f, 0.280085f, 0.672501f, 0.047413f,
                             -0.011820f, 0.042940f, 0.968881f)),
    glm::transpose(glm::mat3(1.255528f, -0.076749f, -0.178779f, -0.078411f, 0.930809f, 0.147602f,
                             0.004733f, 0.691367f, 0.303900f)),
};

// The score blocks of the first level, in the shipped game: with the option
// on they show the colour-blind palette and their labels never fade, with
// the level's own colours (what --dump-level reports) kept aside; off again
// they look as before. Neighbouring blocks stay apart for each kind of
// colour blindness.
TEST(AccessibilityBlocks, ColourBlindColoursRepaintTheBlocksAndKeepTheirLabelsShown) {
  const fs::path dir = FreshDir("blocks");
  app::AppOptions options;
  options.headless = true;
  options.dataDir = dir.string();
  app::GameApp game(options);
  bool generated = false;
  game.AddEventObserver([&](const std::string& event, const std::string&) {
    if (event == "onLevelGenerationComplete") generated = true;
  });
  ASSERT_TRUE(game.Boot());
  for (int i = 0; i < 600 && !generated; ++i) game.Step(1.0f / 60.0f);
  ASSERT_TRUE(generated);
  game.Step(1.0f / 60.0f);
  auto* generator = game::LevelGenerator::SceneInstance();
  auto* save = game::SaveDataManager::SceneInstance();
  ASSERT_TRUE(generator && save);
  const std::vector<game::BonusDistanceBlock*> blocks = generator->BonusDistanceBlocks();
  ASSERT_GE(blocks.size(), 2u);
  auto shown = [](const game::BonusDistanceBlock* block) {
    return block->partsToColor.front().Get()->GetMaterial().BaseColor();
  };
  std::vector<glm::vec4> levelColours;
  for (const auto* block : blocks) {
    EXPECT_EQ(shown(block), block->CurrentColor());
    EXPECT_TRUE(block->LabelFades());
    levelColours.push_back(block->CurrentColor());
  }

  save->SetAccessibility(game::AccessibilityOption::ColorBlindColors, true);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto* block = blocks[i];
    SCOPED_TRACE(block->DistanceText());
    ASSERT_FALSE(block->colorBlindColors.empty());
    EXPECT_EQ(shown(block), block->colorBlindColors[i % block->colorBlindColors.size()]);
    EXPECT_EQ(block->CurrentColor(), levelColours[i]);
    EXPECT_FALSE(block->LabelFades());
    if (i == 0) continue;
    for (const glm::mat3& blindness : kColourBlindness) {
      const glm::vec3 a = blindness * Linear(glm::vec3(shown(blocks[i - 1])));
      const glm::vec3 b = blindness * Linear(glm::vec3(shown(block)));
      EXPECT_GT(glm::length(a - b), 0.15f) << "too alike to the block before";
    }
  }

  save->SetAccessibility(game::AccessibilityOption::ColorBlindColors, false);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(shown(blocks[i]), levelColours[i]);
    EXPECT_TRUE(blocks[i]->LabelFades());
  }
  game.Quit();
}

}  // namespace
