// The game's own level content: it passes the content checks, and levels 1
// to 30 generate complete, distinct layouts, the same every time.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/game_settings.h"
#include "game/level/level_dump.h"
#include "game/level/level_generation_data.h"
#include "level_test_support.h"

namespace {

using level_test::LevelEngine;

bool IsLevelContent(const std::string& file) {
  // rfind with position 0 can match at the very start and nowhere else, so this is a prefix test:
  // "old/data/levels/a" is not level content.
  for (const char* folder :
       {"data/levels/", "templates/segments/", "templates/blocks/", "templates/islands/"})
    if (file.rfind(folder, 0) == 0) return true;
  return false;
}

// The game's settings, with the level content the settings file must name
// (the score block; the islands behind the arena) filled in where it does not.
game::GameSettings GameLevelSettings(engine::Assets& assets) {
  engine::AssetErrors ignored;  // other modules' references are not ours to judge
  const game::GameSettings* loaded =
      assets.Load<game::GameSettings>(game::kGameSettingsPath, ignored);
  // A copy, so the values filled in below stay out of the loaded object, which is const. If
  // loading gives null, the defaults of GameSettings are the starting point.
  game::GameSettings settings = loaded ? *loaded : game::GameSettings{};
  if (settings.bonusDistanceBlockPrefab.Empty())
    settings.bonusDistanceBlockPrefab.SetPath("templates/blocks/bonus_distance_block");
  // Replaces zero and negative counts as well. Ten blocks carry the labels x2 to x11.
  if (settings.numberOfBonusScoreBlocks <= 0) settings.numberOfBonusScoreBlocks = 10;
  if (settings.endBonusBlocksColors.empty()) settings.endBonusBlocksColors = {{1, 0.3f, 0.3f, 1}};
  // Filled in only when the list is empty; a settings file that names even one island keeps its
  // own list.
  if (settings.islandsData.empty()) {
    settings.islandsData.resize(2);
    settings.islandsData[0].islandPrefab.SetPath("templates/islands/palm_islet");
    settings.islandsData[0].offsetFromEndLevelSegmentExit = {-18, -0.5f, 14};
    settings.islandsData[1].islandPrefab.SetPath("templates/islands/lighthouse_islet");
    settings.islandsData[1].offsetFromEndLevelSegmentExit = {20, -0.5f, 30};
  }
  return settings;
}

// Works on the repository's own assets folder, not on a temporary one, so an edit to the game's
// content can make these tests fail.
class GameLevels : public ::testing::Test {
 protected:
  GameLevels() : world(level_test::RepoRoot() / "assets") {}
  nlohmann::ordered_json Dump(const game::GameSettings& settings, int level) {
    // The settings go in by pointer and have to live until DumpLevel returns. Generation is spread
    // over frames, and 30 must be enough for it, as the tests expect a complete level.
    return game::DumpLevel(world.engine,
                           {.levelNumber = level, .settings = &settings, .maxFrames = 30});
  }
  LevelEngine world;
};

TEST_F(GameLevels, LevelContentPassesTheChecks) {
  // CheckAll also reports errors outside the level folders, which the filter passes over.
  // ADD_FAILURE does not end the test, so one run lists all the broken level files.
  engine::AssetErrors errors = world.assets->CheckAll();
  for (const auto& e : errors)
    if (IsLevelContent(e.file)) ADD_FAILURE() << e.ToString();
}

TEST_F(GameLevels, BothGenerationRecordsLoadAsTheirKinds) {
  struct Case {
    const char* path;
    std::string_view kind;
  };
  const Case cases[] = {{"data/levels/default_levels", game::kDefaultLevelGenerationKind},
                        {"data/levels/theme_levels", game::kThemeLevelGenerationKind}};
  for (const auto& c : cases) {
    engine::AssetErrors errors;
    const auto* data = game::LoadLevelGenerationData(*world.assets, c.path, errors);
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    ASSERT_NE(data, nullptr) << c.path;
    EXPECT_EQ(data->ConcreteKind(), c.kind);
    // The numbers go on past the authored lists to show that levels repeat. The default kind needs
    // a non-empty randomLevels for this, unless it has 100 fixed levels: past the fixed ones it
    // would return null.
    for (int level = 1; level <= 100; ++level)
      EXPECT_NE(data->GetLevelData(level), nullptr) << level;
  }
}

TEST_F(GameLevels, LevelsOneToThirtyAreCompleteDistinctAndRampUp) {
  game::GameSettings settings = GameLevelSettings(*world.assets);
  std::set<std::string> layouts;
  std::set<std::string> choices;  // which segments and which island variant
  int previousDamage = 0;
  for (int level = 1; level <= 30; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // Drops what earlier levels logged, so that an error is charged to the level that caused it.
    world.capture.Clear();
    nlohmann::ordered_json dump = Dump(settings, level);
    EXPECT_FALSE(dump.contains("error")) << dump.dump(2);
    EXPECT_TRUE(dump["generationComplete"].get<bool>());
    for (const auto& e : world.capture.Errors()) ADD_FAILURE() << e;
    const auto& segments = dump["segments"];
    // Ends the test on any other count, as the next lines index segments 0 to 2.
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0]["kind"], "start");
    EXPECT_EQ(segments[1]["kind"], "runner");
    EXPECT_EQ(segments[2]["kind"], "end");
    EXPECT_GE(dump["content"]["food"].get<int>(), 10);
    EXPECT_GE(dump["content"]["obstacles"].get<int>(), 2);
    ASSERT_EQ(dump["blocks"].size(), static_cast<std::size_t>(settings.numberOfBonusScoreBlocks));
    EXPECT_EQ(dump["blocks"][0]["label"], "x2");
    const int damage = dump["bossDamagePerPunch"].get<int>();
    // The damage may stay the same from one level to the next but must not fall.
    EXPECT_GE(damage, previousDamage);
    previousDamage = damage;
    // Builds a key such as "path#2 " per segment, with -1 where the dump has no variant. This asks
    // for more than different layouts: two levels that differ just in where their food lies would
    // share a key and fail.
    std::string choice;
    for (const auto& segment : segments)
      choice += segment["template"].get<std::string>() + "#" +
                segment.value("variant", nlohmann::ordered_json(-1)).dump() + " ";
    EXPECT_TRUE(choices.insert(choice).second) << "same segments as an earlier level: " << choice;
    // The level number differs in each dump and would make any two of them look distinct, so it
    // has to go before the comparison.
    dump.erase("level");
    EXPECT_TRUE(layouts.insert(dump.dump()).second) << "same layout as an earlier level";
  }
}

TEST_F(GameLevels, TheSameLevelGivesTheSameLayoutInAFreshEngine) {
  game::GameSettings settings = GameLevelSettings(*world.assets);
  for (int level : {1, 9, 15, 27, 64}) {
    const std::string first = Dump(settings, level).dump();
    // A second dump in the same engine shows whether anything left over from the first one leaks
    // into the layout.
    EXPECT_EQ(Dump(settings, level).dump(), first) << level;
    LevelEngine other(level_test::RepoRoot() / "assets");
    // Loaded again through the other engine's assets, so the two runs share no loaded settings.
    game::GameSettings otherSettings = GameLevelSettings(*other.assets);
    EXPECT_EQ(game::DumpLevel(other.engine,
                              {.levelNumber = level, .settings = &otherSettings, .maxFrames = 30})
                  .dump(),
              first)
        << level;
  }
}

}  // namespace
