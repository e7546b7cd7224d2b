/*
 * Checks the rules around a character's level records: how many levels are in play, the health
 * cap, lookups out of range, boss picks, content validation and the choice of the current
 * character. MakeCharacter builds valid records in memory, and the tests change them or the save
 * and compare the answers. They run in a booted scene because some calls use its save, log or
 * assets. TakeErrors also empties the log, so each later count covers only what was reported since
 * the last call.
 */
#include "game/character/character_levels_data.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/character/character_fixture.h"

namespace game::testing {
namespace {

// Each level starts at the threshold before it, so {10, 30, 60} gives starting healths 0, 10 and
// 30. The thresholds must not be empty, because the first record is written to after the loop.
CharacterLevelsData MakeCharacter(int id, std::vector<int> thresholds) {
  CharacterLevelsData c;
  c.characterID = id;
  c.bossLaunchForceMultiplier = 1.0f;
  int previous = 1;
  for (int threshold : thresholds) {
    CharacterLevelDatum level;
    level.requiredHealthToEvolve = threshold;
    level.startingHealth = previous;
    level.startingScale = level.endingScale = 1.0f;
    level.startingMaxSpeed = level.endingMaxSpeed = 3.0f;
    level.damagePerPunch = 5;
    level.characterRenderer.SetPath("templates/characters/test/level");
    c.levelsData.push_back(level);
    previous = threshold;
  }
  c.levelsData[0].startingHealth = 0;
  return c;
}

class LevelsDataTest : public CharacterScene {
 protected:
  void SetUp() override { Boot(); }
};

struct LevelCountCase {
  int records;
  bool level4Unlocked;
  int numberOfLevels;
  int maxHealth;
};

TEST_F(LevelsDataTest, NumberOfLevelsAndMaxHealthFollowTheRecordsAndTheUnlock) {
  const std::vector<LevelCountCase> cases = {
      {3, false, 3, 60},
      {3, true, 3, 60},  // flagged without a fourth record: the third threshold stands
      {4, false, 3, 60},
      {4, true, 4, 100},
  };
  for (const LevelCountCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.records << " records, unlocked " << c.level4Unlocked);
    std::vector<int> thresholds = {10, 30, 60, 100};
    // Cuts the list to the number of records, so three records leave out the threshold of 100.
    thresholds.resize(static_cast<std::size_t>(c.records));
    const CharacterLevelsData data = MakeCharacter(9, thresholds);
    // The flag is stored by character ID, so 9 has to match the ID passed to MakeCharacter.
    // Setting it in each case also clears what the case before left behind.
    save->SetCharacterLevel4Unlocked(9, c.level4Unlocked);
    EXPECT_EQ(data.NumberOfLevels(save), c.numberOfLevels);
    EXPECT_EQ(data.MaxHealth(save), c.maxHealth);
    EXPECT_EQ(data.MaxHealth(), c.maxHealth);  // through the scene's save
  }
  EXPECT_THAT(TakeErrors(), ::testing::IsEmpty());
  // Without a save, level 4 is never in play.
  EXPECT_EQ(MakeCharacter(9, {10, 30, 60, 100}).MaxHealth(nullptr), 60);
}

TEST_F(LevelsDataTest, LevelDataCountsFromOneAndReportsLevelsOutOfRange) {
  const CharacterLevelsData data = MakeCharacter(5, {10, 30, 60});
  // Comparing addresses shows that the answer is the stored record itself and not a copy.
  EXPECT_EQ(&data.GetLevelData(1), &data.levelsData[0]);
  EXPECT_EQ(&data.GetLevelData(3), &data.levelsData[2]);
  EXPECT_THAT(TakeErrors(), ::testing::IsEmpty());

  // The Find variant returns null without logging. The three errors counted below come from the
  // three GetLevelData calls alone.
  EXPECT_EQ(data.FindLevelData(0), nullptr);
  EXPECT_EQ(data.FindLevelData(4), nullptr);
  // Out of range answers the nearest record, with the error in the log.
  EXPECT_EQ(&data.GetLevelData(0), &data.levelsData[0]);
  EXPECT_EQ(&data.GetLevelData(-1), &data.levelsData[0]);
  EXPECT_EQ(&data.GetLevelData(4), &data.levelsData[2]);
  auto errors = TakeErrors();
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("level 0 is out of range 1..3 for character 5"), std::string::npos)
      << errors[0];

  CharacterLevelsData empty;
  // With no record to fall back on, the answer is an empty one with threshold 0. The valid range
  // then reads 1..0, since the upper end is the record count.
  EXPECT_EQ(empty.GetLevelData(1).requiredHealthToEvolve, 0);
  errors = TakeErrors();
  ASSERT_EQ(errors.size(), 1u) << "a record without levels says so";
  EXPECT_NE(errors[0].find("out of range 1..0"), std::string::npos) << errors[0];
  // Padding takes the record from no levels to three.
  empty.PadLevelsData();
  EXPECT_EQ(empty.LevelRecordCount(), 3);
}

TEST_F(LevelsDataTest, RandomBossIsAnyEntryAndNoneWithoutBosses) {
  CharacterLevelsData data = MakeCharacter(3, {10, 30, 60});
  for (const char* path : {"templates/a", "templates/b", "templates/c"}) {
    data.bossPrefabs.emplace_back(path);
  }
  // The fixed seed makes the run repeatable. With even odds, 200 draws from three entries would
  // practically never miss one.
  engine::Random random(17);
  std::set<std::string> picked;
  for (int i = 0; i < 200; ++i) {
    const engine::TemplateRef* boss = data.GetRandomBossPrefab(random, engine->GetLog());
    ASSERT_NE(boss, nullptr);
    picked.insert(boss->Path());
  }
  EXPECT_EQ(picked.size(), 3u);

  data.bossPrefabs.clear();
  EXPECT_EQ(data.GetRandomBossPrefab(random, engine->GetLog()), nullptr);
  EXPECT_EQ(TakeErrors().size(), 1u);
}

// One broken rule per case, and where the error points.
struct ValidationCase {
  const char* name;
  // Receives a valid record and should break exactly one rule, because the test expects a single
  // error at a single path.
  std::function<void(CharacterLevelsData&)> breakIt;
  const char* jsonPath;  // nullptr: the record is valid
};

TEST_F(LevelsDataTest, ValidationCatchesTheContentRules) {
  const std::vector<ValidationCase> cases = {
      {"a valid character", [](CharacterLevelsData&) {}, nullptr},
      {"a valid fourth level",
       [](CharacterLevelsData& c) {
         // Rebuilds the whole record, with starting healths 0, 10, 30 and 60. A level may
         // therefore start exactly at the previous threshold.
         c = MakeCharacter(1, {10, 30, 60, 90});
       },
       nullptr},
      {"two levels", [](CharacterLevelsData& c) { c.levelsData.pop_back(); }, "levelsData"},
      {"five levels",
       [](CharacterLevelsData& c) {
         // These thresholds rise and begin above 1, so the number of levels is the only thing
         // wrong.
         c = MakeCharacter(1, {2, 3, 4, 5, 6});
       },
       "levelsData"},
      {"a first threshold of 1",
       [](CharacterLevelsData& c) { c.levelsData[0].requiredHealthToEvolve = 1; },
       "levelsData[0].requiredHealthToEvolve"},
      {"thresholds that do not rise",
       [](CharacterLevelsData& c) {
         c.levelsData[2].requiredHealthToEvolve = 30;
         // Lowered along with the threshold: the usual 35 would lie above 30 and report the
         // starting health as a second error.
         c.levelsData[2].startingHealth = 20;
       },
       "levelsData[2].requiredHealthToEvolve"},
      {"a starting health at its threshold",
       [](CharacterLevelsData& c) { c.levelsData[2].startingHealth = 60; },
       "levelsData[2].startingHealth"},
      {"level 2 starting below its band",
       [](CharacterLevelsData& c) { c.levelsData[1].startingHealth = 9; },
       "levelsData[1].startingHealth"},
      {"a speed of 0", [](CharacterLevelsData& c) { c.levelsData[1].endingMaxSpeed = 0.0f; },
       "levelsData[1].endingMaxSpeed"},
      {"a scale of 0", [](CharacterLevelsData& c) { c.levelsData[0].startingScale = 0.0f; },
       "levelsData[0].startingScale"},
      {"no visual", [](CharacterLevelsData& c) { c.levelsData[1].characterRenderer.SetPath(""); },
       "levelsData[1].characterRenderer"},
      {"no punch damage", [](CharacterLevelsData& c) { c.levelsData[0].damagePerPunch = 0; },
       "levelsData[0].damagePerPunch"},
      {"a negative ID", [](CharacterLevelsData& c) { c.characterID = -1; }, "characterID"},
      {"a placeholder needs no levels",
       [](CharacterLevelsData& c) {
         c.isDummy = true;
         c.levelsData.clear();
       },
       nullptr},
  };
  for (const ValidationCase& c : cases) {
    SCOPED_TRACE(c.name);
    CharacterLevelsData data = MakeCharacter(1, {10, 30, 60});
    data.levelsData[1].startingHealth = 12;
    data.levelsData[2].startingHealth = 35;
    c.breakIt(data);
    engine::AssetErrors errors;
    engine::AssetValidation v{*assets, "data/characters/x.json", errors};
    data.Validate(v);
    if (!c.jsonPath) {
      // The message after << is evaluated only when the check fails, so front() is not called on
      // an empty list.
      EXPECT_TRUE(errors.empty()) << errors.front().ToString();
      continue;
    }
    // This check can also fail with no errors at all, so the message tests for that before it
    // calls back().
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors.back().ToString());
    EXPECT_EQ(errors[0].jsonPath, c.jsonPath) << errors[0].ToString();
  }
}

TEST_F(LevelsDataTest, CurrentCharacterIsTheOverrideOrTheStoredOneOrTheFirstCommonOne) {
  const GameSettings& settings = *accessor->GameSettings();
  engine::Log& log = engine->GetLog();
  EXPECT_EQ(CurrentCharacterData(settings, save, &log)->characterID, 1);
  save->SetCurrentCharacterID(2);
  EXPECT_EQ(CurrentCharacterData(settings, save, &log)->characterID, 2);
  EXPECT_EQ(FindCharacterData(settings, 3), nullptr);
  EXPECT_THAT(TakeErrors(), ::testing::IsEmpty());

  // Written straight to the store, bypassing the save's setter, to leave an ID that no character
  // has.
  store->SetInt(save_keys::kCurrentCharacterID, -1);  // a trial ID left by a kill
  EXPECT_EQ(CurrentCharacterData(settings, save, &log)->characterID, 1);
  EXPECT_EQ(TakeErrors().size(), 1u);
  // Without a log the fallback is the same but silent.
  EXPECT_EQ(CurrentCharacterData(settings, save, nullptr)->characterID, 1);
  EXPECT_THAT(TakeErrors(), ::testing::IsEmpty());
  // The fallback only answers the question; the stored ID is left as it was.
  EXPECT_EQ(store->GetInt(save_keys::kCurrentCharacterID, 0), -1);

  GameSettings withOverride = MakeSettings();
  withOverride.characterOverrideEnabled = true;
  // The save still holds -1, so character 2 can come only from the override.
  withOverride.characterOverride = settings.commonCharacters[1];
  EXPECT_EQ(CurrentCharacterData(withOverride, save, &log)->characterID, 2);
}

}  // namespace
}  // namespace game::testing
