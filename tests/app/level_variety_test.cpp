// End-to-end: ten bot levels of the shipped binary from a fresh save meet more
// than one boss and show the gate arrow once the monster is full.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

fs::path ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "chompion-variety-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  return made ? fs::path(made) : fs::path();
}

int RunGame(const std::string& args) {
  int status =
      std::system((std::string(CHOMPION_BINARY) + " " + args + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LevelVariety, TenLevelsMeetSeveralBossesAndShowTheGateArrow) {
  fs::path dir = ScratchFolder();
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(RunGame("--headless --bot --levels 10 --ads always --data-dir " + dir.string()), 0);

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
  fs::remove_all(dir);
}

}  // namespace
