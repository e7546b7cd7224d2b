// The meta game's queries over the game's own content and a save: the
// progression schedule in each state of the unlocks, prices and the
// character look-ups.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game/character/character_levels_data.h"
#include "game/core/asset_accessor.h"
#include "game/core/dvr.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/flow/progression_bookkeeping.h"
#include "game/meta/progression_rules.h"
#include "game/meta/progression_unlock.h"
#include "tests/game/meta/meta_scene_test.h"

namespace game {
namespace {

// The authored schedule: food 302 after 2 levels, Blaze (character 4) after
// 3, food 303 after 3, food 304 after 4.
constexpr int kBlaze = 4;

// Needs no game scene: the queries take the settings and the save directly, so the loading scene
// is enough.
class ProgressionRulesTest : public MetaSceneTest {
 protected:
  ProgressionRulesTest() : MetaSceneTest("rules") {}
  // A fatal failure in here, such as settings that do not load, makes gtest skip the test body, so
  // the tests can use `settings` without checking it.
  void SetUp() override {
    ConnectEngine(ShippedContentDef());
    CreateLoadingScene();
  }
  ~ProgressionRulesTest() override {
    // The flag is static and outlives the fixture; left on, it would hide the food entries from
    // tests that run later in the same process.
    DVR::FOOD_UNLOCKED_BY_LEVEL_PROGRESSION = false;
    ShutdownEngine();
  }

  // Unlocks the first `count` entries of the schedule.
  void UnlockEntries(int count) {
    const auto& entries = settings->ProgressionUnlocks();
    // The unlock is written to the save, not to the shared entry, so clearing the store undoes it.
    // A count beyond the schedule's end just unlocks all of it.
    for (int i = 0; i < count && i < static_cast<int>(entries.size()); ++i)
      entries[static_cast<std::size_t>(i)].progressionUnlock->SetIsLocked(*save, false);
  }
};

TEST_F(ProgressionRulesTest, TheAuthoredScheduleLoadsAsCharacterAndFoodUnlocks) {
  const auto& entries = settings->ProgressionUnlocks();
  ASSERT_EQ(entries.size(), 4u);
  std::vector<std::string> kinds;
  for (const auto& entry : entries) {
    // Checked before the dereferences below; the path in the message names the entry that did not
    // load.
    ASSERT_TRUE(entry.progressionUnlock) << entry.progressionUnlock.Path();
    kinds.emplace_back(entry.progressionUnlock->ConcreteKind());
    // The bookkeeping of the level start reads the same entries.
    ASSERT_TRUE(ReadProgressionEntry(entry));
    // Two readers of one entry have to agree on its ID, or the level start would track a different
    // unlock than the shops show.
    EXPECT_EQ(ReadProgressionEntry(entry)->id, entry.progressionUnlock->Id());
  }
  // The order is part of the check: other tests take entry 0 as food 302 and entry 1 as Blaze.
  EXPECT_EQ(kinds, (std::vector<std::string>{"ProgressionFoodUnlock", "ProgressionCharacterUnlock",
                                             "ProgressionFoodUnlock", "ProgressionFoodUnlock"}));
  EXPECT_EQ(entries[1].progressionUnlock->Id(), kBlaze);
}

// Every schedule query in each state of the unlocks, with and without food
// entries in force.
TEST_F(ProgressionRulesTest, ScheduleQueriesInEachStateOfTheUnlocks) {
  // One state of the save and the answers expected from it. `unlockedEntries` counts from the
  // front of the schedule, so 3 unlocks 302, Blaze and 303 and leaves 304 next, 4 levels away.
  struct Case {
    const char* name;
    int unlockedEntries;
    bool charactersOnly;
    int nextId;  // 0: none
    bool nextIsCharacter;
    int levels;
    // In the table 2, 3 and 4 levels give a progress of 1, 1 and 2, and having no next unlock
    // gives -1.
    int adProgress;
    bool allDone;
    // Counts the entries in force whether locked or not: 4 with the foods, 1 with characters only.
    int count;
    // Set only when the next unlock itself is a character: with all entries locked and foods in
    // force it is 0, because food 302 comes before Blaze.
    int nextCharacterId;
  };
  const Case cases[] = {
      {"all locked", 0, false, 302, false, 2, 1, false, 4, 0},
      {"one locked", 3, false, 304, false, 4, 2, false, 4, 0},
      {"all unlocked", 4, false, 0, false, -1, -1, true, 4, 0},
      {"all locked, characters only", 0, true, kBlaze, true, 3, 1, false, 1, kBlaze},
      {"only foods locked, characters only", 2, true, 0, false, -1, -1, true, 1, 0},
      {"all unlocked, characters only", 4, true, 0, false, -1, -1, true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the save back to its defaults, so unlocks of the previous case do not leak into this
    // one. It has to come before UnlockEntries, which writes to the same store.
    for (const std::string& key : store->Keys()) store->DeleteKey(key);
    DVR::FOOD_UNLOCKED_BY_LEVEL_PROGRESSION = c.charactersOnly;
    UnlockEntries(c.unlockedEntries);
    // The level the next unlock is counted from: with 2 levels to go it falls on level 8.
    save->SetLastProgressionUnlockLevel(6);
    const ProgressionUnlock* next = GetNextProgressionUnlock(*settings, *save);
    EXPECT_EQ(next ? next->Id() : 0, c.nextId);
    if (next) {
      EXPECT_EQ(next->IsCharacter(), c.nextIsCharacter);
    }
    EXPECT_EQ(GetNextProgressionUnlockNumberOfLevels(*settings, *save), c.levels);
    EXPECT_EQ(GetPreviousProgressionUnlockLevel(*save), 6);
    // Without a next unlock the answer stays -1; adding the -1 levels to 6 would give a plausible
    // but wrong 5.
    EXPECT_EQ(GetNextProgressionUnlockLevel(*settings, *save), c.levels < 0 ? -1 : 6 + c.levels);
    EXPECT_EQ(GetOpenAdRewardSkinProgress(*settings, *save), c.adProgress);
    EXPECT_EQ(AreAllProgressionUnlocksDone(*settings, *save), c.allDone);
    EXPECT_EQ(GetNumberOfProgressionUnlocks(*settings), c.count);
    EXPECT_EQ(GetNextProgressionCharacterID(*settings, *save), c.nextCharacterId);
  }
}

TEST_F(ProgressionRulesTest, PricesAndCharacterListsFollowTheTabs) {
  struct Case {
    int characterID;
    int cost;
    bool rare;
    bool island;
  };
  // Island characters and the unknown ID 999 both cost 0, so a zero price alone does not tell them
  // apart; the look-up below does.
  const Case cases[] = {
      {1, 500, false, false}, {3, 500, false, false}, {4, 2000, true, false},
      {7, 2000, true, false}, {6, 0, false, true},    {8, 0, false, true},
      {999, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.characterID);
    EXPECT_EQ(GetCharacterCost(*settings, c.characterID), c.cost);
    const CharacterLevelsData* data = FindCharacterData(*settings, c.characterID);
    if (c.characterID == 999) {
      EXPECT_EQ(data, nullptr);
      continue;
    }
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(IsCharacterRare(*settings, *data), c.rare);
    EXPECT_EQ(IsCharacterAnIslandUnlock(*settings, *data), c.island);
  }
  // Eight characters: three common, three rare, two island.
  EXPECT_EQ(AllCharacters(*settings).size(), 8u);

  // Unlocked island characters never count among the unlocked ones (bosses
  // are drawn from these).
  for (int id : {1, 5, 6, 8}) save->SetCharacterUnlocked(id, true);
  std::vector<int> unlocked;
  for (const CharacterLevelsData* data : UnlockedCharacters(*settings, *save))
    unlocked.push_back(data->CharacterID());
  // Of the four just unlocked, 6 and 8 are island characters and drop out.
  EXPECT_EQ(unlocked, (std::vector<int>{1, 5}));
  // Both island characters are unlocked, so none is left; locking 8 again brings it back as the
  // next one.
  EXPECT_EQ(GetNextLockedIslandCharacter(*settings, *save), nullptr);
  save->SetCharacterUnlocked(8, false);
  ASSERT_NE(GetNextLockedIslandCharacter(*settings, *save), nullptr);
  EXPECT_EQ(GetNextLockedIslandCharacter(*settings, *save)->CharacterID(), 8);
}

TEST_F(ProgressionRulesTest, TrialCharacterIsTheCharacterEntryLockedOrNot) {
  const ProgressionCharacterUnlock* trial = GetTrialCharacter(*settings, kBlaze, &engine->GetLog());
  ASSERT_NE(trial, nullptr);
  EXPECT_EQ(trial->CharacterData()->CharacterID(), kBlaze);
  save->SetCharacterUnlocked(kBlaze, true);
  // The same entry comes back after the unlock, so the look-up does not depend on the save.
  EXPECT_EQ(GetTrialCharacter(*settings, kBlaze, &engine->GetLog()), trial);
  // A food ID or a character without an entry is no trial.
  for (int id : {302, 2}) {
    EXPECT_EQ(GetTrialCharacter(*settings, id, &engine->GetLog()), nullptr);
    // Takes the errors out of the log, so the second ID again finds exactly one, its own.
    const std::vector<std::string> errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("没找到可用的试用皮肤"), std::string::npos);
  }
}

// Selecting writes only the current ID of the entry's own kind, food or character, and leaves the
// lock as it was.
TEST_F(ProgressionRulesTest, SelectingAnUnlockMakesItCurrent) {
  const auto& entries = settings->ProgressionUnlocks();
  entries[0].progressionUnlock->Select(*save);
  EXPECT_EQ(save->CurrentFoodID(), 302);
  entries[1].progressionUnlock->Select(*save);
  EXPECT_EQ(save->CurrentCharacterID(), kBlaze);
  EXPECT_TRUE(entries[1].progressionUnlock->IsLocked(*save)) << "selecting does not unlock";
}

}  // namespace
}  // namespace game
