/*
 * Checks how a level number is turned into level data, how boss damage is scaled, and how
 * generation records are read from JSON. The choice tests build their records in memory with
 * Levels(), whose distinct damage numbers tell which entry came back, so they need no files. The
 * scaling test changes a global multiplier and has to reset it before it ends. The loading tests
 * write small records into a temporary folder, open an Assets on it afterwards, and check both the
 * record returned and the errors collected.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/dvr.h"
#include "game/level/level_generation_data.h"
#include "level_test_support.h"

namespace {

using game::DefaultLevelGenerationData;
using game::ThemeLevelGenerationData;
using game::TotalLevelData;

// Levels told apart by their boss damage: level k of a list has damage base + k.
std::vector<TotalLevelData> Levels(int count, int base) {
  std::vector<TotalLevelData> out(static_cast<std::size_t>(count));
  // Level numbers count from 1 and i from 0, hence the extra 1: Levels(3, 200) gives damages 201,
  // 202 and 203.
  for (int i = 0; i < count; ++i)
    out[static_cast<std::size_t>(i)].bossDamagePerPunch = base + i + 1;
  return out;
}

struct ChoiceCase {
  int level;
  int expectedDamage;  // 0: no level
};

// In spite of its name, randomLevels is read in order and repeated, with no draw. With five fixed
// levels, level 9 is entry (9 - 6) mod 3 = 0, damage 201, and level 11 is entry (11 - 6) mod 3 =
// 2, damage 203.
TEST(LevelChoice, DefaultKindPlaysFixedLevelsThenRepeatsTheFurtherOnes) {
  DefaultLevelGenerationData data;
  data.fixedLevels = Levels(5, 100);   // 101..105
  data.randomLevels = Levels(3, 200);  // 201..203
  const ChoiceCase cases[] = {
      {1, 101}, {5, 105},  {6, 201},   {8, 203},
      {9, 201}, {11, 203}, {100, 202},  // (100 - 6) mod 3 + 1 = 2
      {0, 101}, {-7, 101},              // below 1 reads as level 1
  };
  for (const auto& c : cases) {
    const TotalLevelData* level = data.GetLevelData(c.level);
    // Ends the test on null, because the next line reads through the pointer.
    ASSERT_NE(level, nullptr) << "level " << c.level;
    EXPECT_EQ(level->bossDamagePerPunch, c.expectedDamage) << "level " << c.level;
  }
}

// With no fixed levels the repeated list begins at level 1, so level 3 is already back at the
// first of the two entries.
TEST(LevelChoice, DefaultKindWithoutFixedLevelsStartsWithTheFurtherOnes) {
  DefaultLevelGenerationData data;
  data.randomLevels = Levels(2, 200);
  EXPECT_EQ(data.GetLevelData(1)->bossDamagePerPunch, 201);
  EXPECT_EQ(data.GetLevelData(2)->bossDamagePerPunch, 202);
  EXPECT_EQ(data.GetLevelData(3)->bossDamagePerPunch, 201);
}

// Past the fixed levels the answer is null, not the last fixed level again, so a caller has to be
// ready for null. An empty record gives null even for level 1.
TEST(LevelChoice, DefaultKindWithoutFurtherLevelsHasNoLevelBeyondTheFixedOnes) {
  DefaultLevelGenerationData data;
  data.fixedLevels = Levels(2, 100);
  EXPECT_NE(data.GetLevelData(2), nullptr);
  EXPECT_EQ(data.GetLevelData(3), nullptr);
  EXPECT_EQ(DefaultLevelGenerationData().GetLevelData(1), nullptr);
}

// The themes' levels form one round, here 3 + 2 = 5 long. Level 5 is place (5 - 1) mod 5 = 4 in
// the round; taking off the 3 levels of the first theme leaves index 1 in the second, damage 202.
TEST(LevelChoice, ThemeKindLaysThemesEndToEndAndRepeatsThem) {
  ThemeLevelGenerationData data;
  data.themeLevelData.resize(2);
  data.themeLevelData[0].themeIcon = "first";
  data.themeLevelData[0].levelData = Levels(3, 100);
  data.themeLevelData[1].themeIcon = "second";
  data.themeLevelData[1].levelData = Levels(2, 200);
  // index is the place within the current theme, counted from 0, while level counts from 1. next
  // is the theme that follows, which after the last theme is the first again.
  struct ThemeCase {
    int level;
    int damage;
    const char* theme;
    int index;
    const char* next;
  };
  const ThemeCase cases[] = {
      {1, 101, "first", 0, "second"},    {3, 103, "first", 2, "second"},
      {4, 201, "second", 0, "first"},    {5, 202, "second", 1, "first"},
      {6, 101, "first", 0, "second"},    {8, 103, "first", 2, "second"},
      {9, 201, "second", 0, "first"},    {10, 202, "second", 1, "first"},
      {1001, 101, "first", 0, "second"},  // 1000 levels are 200 rounds of 5
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    ASSERT_NE(data.GetLevelData(c.level), nullptr);
    EXPECT_EQ(data.GetLevelData(c.level)->bossDamagePerPunch, c.damage);
    EXPECT_EQ(data.GetCurrentThemeLevelDatum(c.level)->themeIcon, c.theme);
    EXPECT_EQ(data.GetCurrentThemeLevelIndex(c.level), c.index);
    EXPECT_EQ(data.GetNextThemeLevelDatum(c.level)->themeIcon, c.next);
  }
}

// A round of four levels, so level 5 is the first one again. The theme after the only theme is
// that theme itself, not null.
TEST(LevelChoice, ThemeKindWithOneThemeWrapsToItself) {
  ThemeLevelGenerationData data;
  data.themeLevelData.resize(1);
  data.themeLevelData[0].themeIcon = "only";
  data.themeLevelData[0].levelData = Levels(4, 100);
  EXPECT_EQ(data.GetLevelData(5)->bossDamagePerPunch, 101);
  EXPECT_EQ(data.GetNextThemeLevelDatum(5)->themeIcon, "only");
}

// Themes 0 and 2 have no levels, so a round is the two levels of theme 1: level 3 starts the
// second round and gives 201, and level 4 is index (4 - 1) mod 2 = 1.
TEST(LevelChoice, ThemeKindPassesOverEmptyThemesAndHasNoLevelWithoutAny) {
  ThemeLevelGenerationData data;
  data.themeLevelData.resize(3);
  data.themeLevelData[1].levelData = Levels(2, 200);
  EXPECT_EQ(data.GetLevelData(1)->bossDamagePerPunch, 201);
  EXPECT_EQ(data.GetLevelData(3)->bossDamagePerPunch, 201);
  EXPECT_EQ(data.GetCurrentThemeLevelIndex(4), 1);

  ThemeLevelGenerationData empty;
  empty.themeLevelData.resize(2);  // would search forever
  EXPECT_EQ(empty.GetLevelData(1), nullptr);
  EXPECT_EQ(empty.GetCurrentThemeLevelDatum(1), nullptr);
  EXPECT_EQ(empty.GetNextThemeLevelDatum(1), nullptr);
  // An index has no null to return, so -1 stands for "no theme".
  EXPECT_EQ(empty.GetCurrentThemeLevelIndex(1), -1);
}

TEST(BossDamagePerPunch, ScalesByTheRemoteMultiplierAndRoundsHalvesToEven) {
  struct Case {
    int authored;
    double multiplier;
    int expected;
  };
  // Halves go to the even neighbour, so 4.5 goes down to 4 while 7.5 goes up to 8. A negative
  // multiplier is applied as it is and not clamped to 0, NaN gives 0, and 1000 x 1e12 = 1e15,
  // which no 32-bit int can hold, stops at the largest int.
  const Case cases[] = {
      {3, 1.5, 4},  // 4.5 -> 4
      {5, 1.5, 8},  // 7.5 -> 8
      {1, 2.5, 2},  // 2.5 -> 2
      {3, 1.0, 3},
      {7, 0.3, 2},  // 2.1
      {4, -1.0, -4},
      {2, std::numeric_limits<double>::quiet_NaN(), 0},
      {1000, 1e12, std::numeric_limits<int>::max()},
  };
  for (const auto& c : cases) {
    game::DVR::BOSS_PUNCH_POWER_MULTIPLIER = c.multiplier;
    TotalLevelData level;
    level.bossDamagePerPunch = c.authored;
    // EXPECT lets the loop go on after a failure. An ASSERT would leave the test before Reset()
    // and hand the changed multiplier to the tests that follow.
    EXPECT_EQ(level.BossDamagePerPunch(), c.expected) << c.authored << " x " << c.multiplier;
  }
  game::DVR::Reset();
}

// Gives each test its own temporary asset folder and a log that stays off the console. The tests
// open the Assets themselves, once their files are written.
class LevelGenerationFiles : public ::testing::Test {
 protected:
  level_test::TempAssets files;
  engine::Log log;
  LevelGenerationFiles() { log.SetConsoleEnabled(false); }
};

TEST_F(LevelGenerationFiles, LoadsEitherKindByItsKindField) {
  // An empty layout is enough here: the records need a file to refer to, and no level is built
  // from it.
  files.Write("data/levels/layouts/a.json", R"({"sequences": []})");
  files.Write("data/levels/default.json", R"({"kind": "DefaultLevelGenerationData",
    "fixedLevels": [{"levelData": "data/levels/layouts/a", "bossDamagePerPunch": 3}],
    "randomLevels": [{"levelData": "data/levels/layouts/a", "bossDamagePerPunch": 4}]})");
  files.Write("data/levels/theme.json", R"({"kind": "ThemeLevelGenerationData",
    "themeLevelData": [{"themeIcon": "sun", "levelData": [
      {"levelData": "data/levels/layouts/a", "bossDamagePerPunch": 5}]}]})");
  engine::Assets assets(files.Root(), log);
  engine::AssetErrors errors;
  const auto* byDefault = game::LoadLevelGenerationData(assets, "data/levels/default", errors);
  const auto* byTheme = game::LoadLevelGenerationData(assets, "data/levels/theme", errors);
  for (const auto& e : errors) ADD_FAILURE() << e.ToString();
  ASSERT_NE(byDefault, nullptr);
  ASSERT_NE(byTheme, nullptr);
  // Compared with the literal text here and with the constant below, so the name that stands in
  // the JSON files is pinned down as well.
  EXPECT_EQ(byDefault->ConcreteKind(), "DefaultLevelGenerationData");
  EXPECT_EQ(byTheme->ConcreteKind(), game::kThemeLevelGenerationKind);
  // Level 2 is past the single fixed level, so it is the first entry of randomLevels, damage 4.
  // The theme record has one level in all, so level 7 is that one again, damage 5.
  EXPECT_EQ(byDefault->GetLevelData(2)->bossDamagePerPunch, 4);
  EXPECT_EQ(byTheme->GetLevelData(7)->bossDamagePerPunch, 5);
  EXPECT_EQ(byTheme->GetLevelData(1)->levelData.Path(), "data/levels/layouts/a");
}

// A missing kind, a kind that is not a string, an unknown name and a root that is not an object
// all end the same way: a null result and one error at "kind".
TEST_F(LevelGenerationFiles, ReportsAMissingOrUnknownKindWithTheFile) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"({"fixedLevels": []})", "expected \"DefaultLevelGenerationData\" or"},
      {R"({"kind": 3})", "expected \"DefaultLevelGenerationData\" or"},
      {R"({"kind": "Endless"})", "unknown level generation kind \"Endless\""},
      {R"([1, 2])", "expected \"DefaultLevelGenerationData\" or"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new name per case, bad0 to bad3, without the extension: records are asked for by the bare
    // path, while errors name the file with its .json.
    const std::string path = "data/levels/bad" + std::to_string(n++);
    files.Write(path + ".json", c.text);
    engine::Assets assets(files.Root(), log);
    engine::AssetErrors errors;
    EXPECT_EQ(game::LoadLevelGenerationData(assets, path, errors), nullptr) << c.text;
    ASSERT_EQ(errors.size(), 1u) << c.text;
    EXPECT_EQ(errors[0].file, path + ".json");
    EXPECT_EQ(errors[0].jsonPath, "kind");
    EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
  }
}

TEST_F(LevelGenerationFiles, ReportsADanglingLayoutAndDataWithoutLevels) {
  // The record has no fixedLevels at all and still gives just the error for the missing layout, so
  // that field may be left out.
  files.Write("data/levels/default.json", R"({"kind": "DefaultLevelGenerationData",
    "randomLevels": [{"levelData": "data/levels/layouts/missing", "bossDamagePerPunch": 1}]})");
  // There is a theme here, but it holds no levels. The error is therefore placed on the whole list
  // and not on an entry of it.
  files.Write("data/levels/theme.json", R"({"kind": "ThemeLevelGenerationData",
    "themeLevelData": [{"levelData": []}]})");
  engine::Assets assets(files.Root(), log);
  engine::AssetErrors errors;
  game::LoadLevelGenerationData(assets, "data/levels/default", errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].jsonPath, "randomLevels[0].levelData");
  // Emptied so that the count below belongs to the second load alone.
  errors.clear();
  game::LoadLevelGenerationData(assets, "data/levels/theme", errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].jsonPath, "themeLevelData");
}

TEST_F(LevelGenerationFiles, TheSettingsReferenceReadsTheConcreteKind) {
  files.Write("data/levels/layouts/a.json", R"({"sequences": []})");
  files.Write("data/levels/theme.json", R"({"kind": "ThemeLevelGenerationData",
    "themeLevelData": [{"levelData": [{"levelData": "data/levels/layouts/a", "bossDamagePerPunch": 5}]}]})");
  engine::Assets assets(files.Root(), log);
  // Makes the level kinds known to this Assets before anything is loaded through the settings
  // reference.
  game::RegisterLevelContentKinds(assets);
  game::GameSettings settings;
  EXPECT_TRUE(level_test::UseLevelGenerationData(settings, assets, "data/levels/theme").empty());
  ASSERT_NE(settings.GetLevelGenerationData().Get(), nullptr);
  // The reference must report the kind found in the file, since the theme progression checked
  // below is switched on by a theme record.
  EXPECT_EQ(settings.levelGenerationDataOverride.ConcreteKind(), game::kThemeLevelGenerationKind);
  EXPECT_TRUE(settings.ThemeLevelProgressionEnabled());
}

}  // namespace
