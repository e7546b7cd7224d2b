// End-to-end: ten bot levels of the shipped binary from a fresh save meet more
// than one boss and show the gate arrow once the monster is full.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "tests/support/scratch_dir.h"
#include "tests/support/shipped_game.h"

namespace {

namespace fs = std::filesystem;

TEST(LevelVariety, TenLevelsMeetSeveralBossesAndShowTheGateArrow) {
  test_support::ScratchDir dir("variety");
  const auto run = test_support::RunShippedGame(
      "--headless --bot --levels 10 --ads always --data-dir " + dir.String());
  ASSERT_EQ(run.code, 0) << run.err;

  std::ifstream log(dir / "chompion.log");
  std::set<std::string> bosses;
  int arrows = 0;
  const std::regex boss("the boss is \"([^\"]+)\"");
  for (std::string line; std::getline(log, line);) {
    std::smatch match;
    if (std::regex_search(line, match, boss)) bosses.insert(match[1]);
    if (line.find("the gate arrow shows") != std::string::npos) ++arrows;
  }
  EXPECT_GE(bosses.size(), 2u) << "bosses met: " << bosses.size();
  EXPECT_GE(arrows, 1);
}

}  // namespace
