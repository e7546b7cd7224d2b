/*
 * Checks that saved values keep their key names, defaults and events when they go through the save
 * manager. The fixture puts the manager and the session hub in one scene and the game hub in
 * another, then binds the manager to an in-memory store. Writes are checked both through the
 * manager and in the raw store. Both hubs trace their raises into one list of strings, which
 * FreshStore() empties whenever it swaps the store. The last test uses a file on disk instead,
 * without an Engine object.
 */
#include "game/core/save_data_manager.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"

namespace game {

// Stand-ins for the character and food modules' records: just their IDs.
class CharacterLevelsData {
 public:
  int characterID = 0;
  void Fields(engine::FieldVisitor& v) { v("characterID", characterID); }
};
class FoodData {
 public:
  int foodID = 0;
  void Fields(engine::FieldVisitor& v) { v("foodID", foodID); }
};

namespace {

namespace fs = std::filesystem;

// Settings whose content lists hold loaded character and food records.
class ContentFixture {
 public:
  // The comma expressions create the content folders before assets_ is constructed over root_,
  // which is ready because it is declared first. The process ID keeps parallel test processes
  // apart, but two fixtures alive in one process would share the folder, and the first to go would
  // delete it.
  ContentFixture(engine::Log& log)
      : root_(fs::temp_directory_path() / ("chompion-save-" + std::to_string(getpid()))),
        assets_((fs::create_directories(root_ / "data/foods"),
                 fs::create_directories(root_ / "data/characters"), root_),
                log) {
    RegisterContentKind<CharacterLevelsData>(
        assets_, "character", {.id = [](const CharacterLevelsData& c) { return c.characterID; }});
    RegisterContentKind<FoodData>(assets_, "food",
                                  {.id = [](const FoodData& f) { return f.foodID; }});
  }
  ~ContentFixture() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Writes a one-field record and loads it as an asset: Character(7) creates
  // data/characters/c7.json holding {"characterID": 7} and resolves the ref by the same path
  // without its extension.
  ContentRef<CharacterLevelsData> Character(int id) {
    const std::string path = "data/characters/c" + std::to_string(id);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Resolve() reads it.
    std::ofstream(root_ / (path + ".json")) << nlohmann::json{{"characterID", id}}.dump();
    ContentRef<CharacterLevelsData> ref(path);
    engine::AssetErrors errors;
    ref.Resolve(assets_, errors);
    return ref;
  }
  ContentRef<FoodData> Food(int id) {
    const std::string path = "data/foods/f" + std::to_string(id);
    std::ofstream(root_ / (path + ".json")) << nlohmann::json{{"foodID", id}}.dump();
    ContentRef<FoodData> ref(path);
    engine::AssetErrors errors;
    ref.Resolve(assets_, errors);
    return ref;
  }

 private:
  fs::path root_;
  engine::Assets assets_;
};

// A loading scene with the save store and the session hub, and a game scene with its hub.
class SaveDataTest : public ::testing::Test {
 protected:
  // Food 301 goes in first because the tests expect the first food of the settings as the default
  // current food.
  SaveDataTest() : e({.logToConsole = false}), capture(e.GetLog()), content(e.GetLog()) {
    storeLog.SetConsoleEnabled(false);
    settings.commonCharacters = {content.Character(1), content.Character(2)};
    settings.rareCharacters = {content.Character(7)};
    settings.foodData = {content.Food(301), content.Food(302)};
    auto& loading = e.Scenes().CreateScene("2_Loading");
    save = &loading.CreateObject("SaveData").AddComponent<SaveDataManager>();
    session = &loading.CreateObject("Session").AddComponent<GameSessionEvents>();
    auto& game = e.Scenes().CreateScene("2_Game");
    hub = &game.CreateObject("GameEvents").AddComponent<GameEvents>();
    FreshStore();
    // Turns a raise into the text the tests compare: argument "7" gives "onCharacterUnlocked(7)",
    // while "null" marks an event without an argument and leaves the bare name. onEvent runs last,
    // still inside the raise, so it sees the save as a listener would.
    auto record = [this](const std::string& name, const std::string& arg) {
      events.push_back(arg == "null" ? name : name + "(" + arg + ")");
      if (onEvent) onEvent();
    };
    hub->SetTrace(record);
    session->SetTrace(record);
  }

  // Gives the manager an empty store. Bind() must follow the assignment at once, since that frees
  // the store used before; clearing the list last drops whatever was raised up to then.
  void FreshStore() {
    store = engine::PreferenceStore::OpenInMemory(storeLog);
    save->Bind(*store, e.GetLog(), &settings);
    events.clear();
  }

  // The store outlives the engine: the manager writes the quit time when its scene goes.
  engine::Log storeLog;
  // Members are destroyed in reverse order, so the store goes after the engine and before the log
  // it was opened with.
  std::unique_ptr<engine::PreferenceStore> store;
  engine::Engine e;
  engine::LogCapture capture;
  ContentFixture content;
  GameSettings settings;
  // The three pointers are owned by their scene objects and dangle once a test destroys the owner
  // and steps the engine.
  SaveDataManager* save = nullptr;
  GameSessionEvents* session = nullptr;
  GameEvents* hub = nullptr;
  std::vector<std::string> events;
  std::function<void()> onEvent;
};

// The overloads let one table hold results of different types. A bare string literal would land in
// this one, since pointer to bool is preferred over building a std::string.
std::string Text(bool v) {
  return v ? "true" : "false";
}
std::string Text(int v) {
  return std::to_string(v);
}
std::string Text(const std::string& v) {
  return v;
}
// An empty time gives "none"; {2026, 12, 23, 1, 45, 1} gives "2026-12-23 01:45:01", with all parts
// but the year padded to two digits.
std::string Text(const std::optional<engine::LocalDateTime>& t) {
  if (!t) return "none";
  return fmt::format("{}-{:02}-{:02} {:02}:{:02}:{:02}", t->year, t->month, t->day, t->hour,
                     t->minute, t->second);
}

struct KeyCase {
  const char* accessor;
  // The exact name in the store. It can differ from the accessor, as with CurrenSkintLevel and
  // "CurrentSkinLevel", and per-ID keys carry the ID: 7 gives "Character7Unlocked" or
  // "WingsEnabled7".
  std::string key;
  engine::PreferenceKind kind;
  std::function<std::string(const SaveDataManager&)> read;
  std::string fresh;  // what a fresh install reads
  std::function<void(SaveDataManager&)> write;
  std::string written;  // what reads back, also inside the event's listeners
  std::string event;    // "" for none
};

// Text() is chosen by the type the accessor returns. Commas in the arguments do no harm, as they
// sit inside the call's own parentheses.
#define READ(expr) [](const SaveDataManager& s) { return Text(s.expr); }
#define WRITE(expr) [](SaveDataManager& s) { s.expr; }

TEST_F(SaveDataTest, EveryKeyHasItsDefaultRoundTripsAndRaisesOnlyItsEvent) {
  using K = engine::PreferenceKind;
  // Each written value differs from the fresh one, so a setter that stored nothing would be
  // noticed. In "CharacterLevel47Unlocked" the 4 belongs to the name and the 7 is the character
  // ID.
  const std::vector<KeyCase> cases = {
      {"CurrentLevel", "CurrentLevel", K::Int, READ(CurrentLevel()), "1", WRITE(SetCurrentLevel(5)),
       "5", ""},
      {"CurrenSkintLevel", "CurrentSkinLevel", K::Int, READ(CurrenSkintLevel()), "1",
       WRITE(SetCurrenSkintLevel(3)), "3", ""},
      {"IsNeedSetSkintLevel", "IsNeedSetSkintLevel", K::Int, READ(IsNeedSetSkintLevel()), "0",
       WRITE(SetIsNeedSetSkintLevel(1)), "1", ""},
      {"CurrentCharacterID", "CurrentCharacterID", K::Int, READ(CurrentCharacterID()), "1",
       WRITE(SetCurrentCharacterID(4)), "4", "onCharacterChanged"},
      {"CharacterUnlocked", "Character7Unlocked", K::Int, READ(GetCharacterUnlocked(7)), "false",
       WRITE(SetCharacterUnlocked(7, true)), "true", "onCharacterUnlocked(7)"},
      {"CharacterLevel4Unlocked", "CharacterLevel47Unlocked", K::Int,
       READ(GetCharacterLevel4Unlocked(7)), "false", WRITE(SetCharacterLevel4Unlocked(7, true)),
       "true", "onCharacterUnlocked(7)"},
      {"CurrentFoodID", "CurrentFoodID", K::Int, READ(CurrentFoodID()), "301",
       WRITE(SetCurrentFoodID(305)), "305", "onFoodChanged"},
      {"FoodUnlocked", "Food305Unlocked", K::Int, READ(GetFoodUnlocked(305)), "false",
       WRITE(SetFoodUnlocked(305, true)), "true", ""},
      {"NumberOfCharacterSkinsUnlocked", "NumberOfCharacterSkinsUnlocked7", K::Int,
       READ(GetNumberOfCharacterSkinsUnlocked(7)), "1",
       WRITE(SetNumberOfCharacterSkinsUnlocked(7, 3)), "3", "onSkinUnlocked"},
      {"CurrentCharacterSkinIndex", "CurrentCharacterSkin7", K::Int,
       READ(GetCurrentCharacterSkinIndex(7)), "0", WRITE(SetCurrentCharacterSkinIndex(7, 2)), "2",
       "onSkinChanged"},
      {"CurrentArmourID", "CurrentArmourID7", K::Int, READ(GetCurrentArmourID(7)), "-1",
       WRITE(SetCurrentArmourID(7, 2)), "2", "onArmourUpdated"},
      {"CurrentWeaponID", "CurrentWeaponID7", K::Int, READ(GetCurrentWeaponID(7)), "-1",
       WRITE(SetCurrentWeaponID(7, 1)), "1", "onWeaponUpdated"},
      {"WingsEnabled", "WingsEnabled7", K::Int, READ(GetWingsEnabled(7)), "false",
       WRITE(SetWingsEnabled(7, true)), "true", "onWingsEnabledChanged"},
      {"NumberOfPlayerCoins", "NumberOfPlayerCoins", K::Int, READ(NumberOfPlayerCoins()), "0",
       WRITE(SetNumberOfPlayerCoins(250)), "250", "onPlayerCoinsUpdated"},
      {"LastAppQuitTime", "LastAppQuitTimeString", K::String, READ(LastAppQuitTime()), "none",
       WRITE(SetLastAppQuitTime({2026, 12, 23, 1, 45, 1})), "2026-12-23 01:45:01", ""},
      {"RVWatchedInCurrentLevel", "RVWatchedInCurrentLevel", K::Int,
       READ(RVWatchedInCurrentLevel()), "false", WRITE(SetRVWatchedInCurrentLevel(true)), "true",
       ""},
      {"LastProgressionUnlockLevel", "LastProgressionUnlockLevel", K::Int,
       READ(LastProgressionUnlockLevel()), "0", WRITE(SetLastProgressionUnlockLevel(6)), "6", ""},
      {"UnlockCharacterStartID", "UnlockCharacterStartID", K::Int, READ(UnlockCharacterStartID()),
       "-1", WRITE(SetUnlockCharacterStartID(3)), "3", ""},
      {"IsFirstLaunch", "IsFirstLaunch", K::Int, READ(IsFirstLaunch()), "true",
       WRITE(SetIsFirstLaunch(false)), "false", ""},
      {"HasRatingBeenGiven", "HasRatingBeenGiven", K::Int, READ(HasRatingBeenGiven()), "false",
       WRITE(SetHasRatingBeenGiven(true)), "true", ""},
      {"CurrentLanguageName", "CurrentLanguageName", K::String, READ(CurrentLanguageName()),
       "English", WRITE(SetCurrentLanguageName("简体中文")), "简体中文", "onLanguageUpdated"},
      {"AudioEnabled", "AudioEnabled", K::Int, READ(AudioEnabled()), "true",
       WRITE(SetAudioEnabled(false)), "false", "onAudioEnabledChanged"},
      {"HapticsEnabled", "HapticsEnabled", K::Int, READ(HapticsEnabled()), "true",
       WRITE(SetHapticsEnabled(false)), "false", "onHapticsEnabledChanged"},
      {"NumberOfProgressionUnlocks", "NumberOfProgressionUnlocks", K::Int,
       READ(NumberOfProgressionUnlocks()), "-1", WRITE(SetNumberOfProgressionUnlocks(2)), "2", ""},
      {"TargetEnabled", "TargetEnabled3", K::Int, READ(GetTargetEnabled(3)), "true",
       WRITE(SetTargetEnabled(3, false)), "false", ""},
      {"TrialCharacterID", "TrialCharacterID", K::Int, READ(TrialCharacterID()), "-1",
       WRITE(SetTrialCharacterID(5)), "5", ""},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.accessor);
    FreshStore();
    EXPECT_EQ(c.read(*save), c.fresh);
    EXPECT_TRUE(store->Keys().empty()) << "reading a default writes nothing";

    // The hook reads the value during the raise, which shows whether the setter stored it before
    // telling the listeners.
    std::vector<std::string> seenInListener;
    onEvent = [&] { seenInListener.push_back(c.read(*save)); };
    c.write(*save);
    // The hook refers to this iteration's variables, so it must be gone before they are.
    onEvent = nullptr;
    // Looks the key up by name, because a getter and setter sharing a wrong key would still agree
    // with each other.
    EXPECT_EQ(store->KindOf(c.key), c.kind) << c.key;
    EXPECT_EQ(c.read(*save), c.written);
    if (c.event.empty()) {
      // The message is built only when the check fails, so front() is not called on an empty list.
      EXPECT_TRUE(events.empty()) << events.front();
    } else {
      EXPECT_EQ(events, std::vector<std::string>{c.event});
      EXPECT_EQ(seenInListener, std::vector<std::string>{c.written}) << "raised after the write";
    }
  }
  EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}

// The fallback -9 is neither flag value, so a missing key cannot pass for a stored 0 or 1. The 2s
// go into the store directly, past the bool setters.
TEST_F(SaveDataTest, FlagsAreStoredAsOneAndZeroAndOnlyOneReadsTrue) {
  save->SetWingsEnabled(2, true);
  save->SetAudioEnabled(false);
  EXPECT_EQ(store->GetInt("WingsEnabled2", -9), 1);
  EXPECT_EQ(store->GetInt("AudioEnabled", -9), 0);
  store->SetInt("Character3Unlocked", 2);
  store->SetInt("HapticsEnabled", 2);
  EXPECT_FALSE(save->GetCharacterUnlocked(3));
  EXPECT_FALSE(save->HapticsEnabled()) << "a stored 2 is not 1, even for a default-true flag";
}

TEST_F(SaveDataTest, EventsFollowTheirOwnRules) {
  struct Case {
    const char* name;
    std::function<void(SaveDataManager&)> writes;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"audio raises only on a change",
       [](SaveDataManager& s) {
         s.SetAudioEnabled(true);  // unwritten reads true: no change
         // This write and the last one change the value, so four writes give two raises.
         s.SetAudioEnabled(false);
         s.SetAudioEnabled(false);
         s.SetAudioEnabled(true);
       },
       {"onAudioEnabledChanged", "onAudioEnabledChanged"}},
      {"haptics raise on every write",
       [](SaveDataManager& s) {
         s.SetHapticsEnabled(true);
         s.SetHapticsEnabled(true);
       },
       {"onHapticsEnabledChanged", "onHapticsEnabledChanged"}},
      {"the current character raises also when unchanged",
       [](SaveDataManager& s) {
         s.SetCurrentCharacterID(1);
         s.SetCurrentCharacterID(1);
       },
       {"onCharacterChanged", "onCharacterChanged"}},
      {"locking a character raises nothing, unlocking raises every time",
       [](SaveDataManager& s) {
         // Both unlock flags stay silent when cleared; only the two writes of true below raise,
         // each with the character's ID.
         s.SetCharacterUnlocked(5, false);
         s.SetCharacterLevel4Unlocked(5, false);
         s.SetCharacterUnlocked(5, true);
         s.SetCharacterUnlocked(5, true);
       },
       {"onCharacterUnlocked(5)", "onCharacterUnlocked(5)"}},
      {"coins raise on every write",
       [](SaveDataManager& s) {
         s.SetNumberOfPlayerCoins(0);
         s.SetNumberOfPlayerCoins(0);
       },
       {"onPlayerCoinsUpdated", "onPlayerCoinsUpdated"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshStore();
    c.writes(*save);
    EXPECT_EQ(events, c.expected);
  }
}

// With both hubs gone the values must still be stored. The direct listener and the trace list
// would each give away a stray raise.
TEST_F(SaveDataTest, WithoutAGameSceneValuesAreStoredAndNothingIsRaised) {
  int raised = 0;
  hub->onPlayerCoinsUpdated.AddListener(nullptr, [&] { ++raised; });
  e.Destroy(hub->Owner());
  e.Destroy(session->Owner());
  e.Step(0.02f);
  save->SetNumberOfPlayerCoins(40);
  save->SetCurrentLanguageName("English");
  save->SetHapticsEnabled(false);
  EXPECT_EQ(save->NumberOfPlayerCoins(), 40);
  EXPECT_FALSE(save->HapticsEnabled());
  EXPECT_EQ(raised, 0);
  EXPECT_TRUE(events.empty());
}

// Writing the level also affects two other values. The watched flag is cleared only when the new
// level is higher than the old one; an unwritten level counts as 1, so writing 2 to a new store
// clears it. A stored skin level is replaced only while its pending flag is 1, and that flag then
// returns to 0.
TEST_F(SaveDataTest, LevelNumberRules) {
  struct Case {
    const char* name;
    std::function<void(engine::PreferenceStore&)> before;
    int write;
    bool rvWatchedAfter;
    int skinLevelAfter;
    int needSkinAfter;
  };
  const std::vector<Case> cases = {
      {"the same level keeps the video flag",
       [](auto& s) {
         s.SetInt("CurrentLevel", 4);
         s.SetInt("RVWatchedInCurrentLevel", 1);
       },
       4, true, 4, 0},
      {"a higher level clears it",
       [](auto& s) {
         s.SetInt("CurrentLevel", 4);
         s.SetInt("RVWatchedInCurrentLevel", 1);
       },
       5, false, 5, 0},
      {"a lower level keeps it",
       [](auto& s) {
         s.SetInt("CurrentLevel", 4);
         s.SetInt("RVWatchedInCurrentLevel", 1);
       },
       2, true, 2, 0},
      {"the unwritten level is 1", [](auto& s) { s.SetInt("RVWatchedInCurrentLevel", 1); }, 2,
       false, 2, 0},
      {"a pending skin level takes the new level",
       [](auto& s) {
         // Writing 5 over level 4 replaces the stored 9 with 5 because the pending flag is set;
         // the next case leaves the flag out and keeps the 9.
         s.SetInt("CurrentLevel", 4);
         s.SetInt("CurrentSkinLevel", 9);
         s.SetInt("IsNeedSetSkintLevel", 1);
       },
       5, false, 5, 0},
      {"a stored skin level stays without the pending flag",
       [](auto& s) {
         s.SetInt("CurrentLevel", 4);
         s.SetInt("CurrentSkinLevel", 9);
       },
       5, false, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshStore();
    c.before(*store);
    save->SetCurrentLevel(c.write);
    EXPECT_EQ(save->CurrentLevel(), c.write);
    EXPECT_EQ(save->RVWatchedInCurrentLevel(), c.rvWatchedAfter);
    EXPECT_EQ(save->CurrenSkintLevel(), c.skinLevelAfter);
    EXPECT_EQ(save->IsNeedSetSkintLevel(), c.needSkinAfter);
  }
  EXPECT_TRUE(events.empty());
}

// An unwritten skin level reads as the current level, so it moves to 6 with it. Once 2 is written
// it stays 2 while the level goes on to 7.
TEST_F(SaveDataTest, SkinLevelFollowsTheLevelUntilWritten) {
  EXPECT_FALSE(save->IsSkinLevelStored());
  save->SetCurrentLevel(6);
  EXPECT_EQ(save->CurrenSkintLevel(), 6);
  save->SetCurrenSkintLevel(2);
  save->SetCurrentLevel(7);
  EXPECT_EQ(save->CurrenSkintLevel(), 2);
  EXPECT_TRUE(save->IsSkinLevelStored());
}

// Bad levels read as 1 each time, but only the first read reports: neither reading 0 again nor the
// different bad value -5 adds an error.
TEST_F(SaveDataTest, StoredLevelBelowOneReadsAsOneWithOneError) {
  store->SetInt("CurrentLevel", 0);
  EXPECT_EQ(save->CurrentLevel(), 1);
  EXPECT_EQ(save->CurrentLevel(), 1);
  store->SetInt("CurrentLevel", -5);
  EXPECT_EQ(save->CurrentLevel(), 1);
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_NE(capture.Errors()[0].find("\"CurrentLevel\" is 0"), std::string::npos);
}

TEST_F(SaveDataTest, QuitTimeRoundTripsAndBadTextIsNoEarlierQuit) {
  const engine::LocalDateTime times[] = {
      {2026, 12, 23, 1, 45, 1}, {1970, 1, 1, 0, 0, 0},      {2000, 2, 29, 23, 59, 59},
      {1, 1, 1, 0, 0, 0},       {9999, 12, 31, 23, 59, 59},
  };
  for (const auto& t : times) {
    save->SetLastAppQuitTime(t);
    EXPECT_EQ(save->LastAppQuitTime(), t) << Text(std::optional(t));
  }
  // The text counts units of 100 ns from the start of year 1: 719162 days of 864000000000 units
  // each come to this number.
  EXPECT_EQ(EncodeQuitTime({1970, 1, 1, 0, 0, 0}), "621355968000000000");

  // Among these are trailing letters, a negative number, one too large for 64 bits, and the count
  // for midnight right after the last day of year 9999, the first one out of range.
  const std::string bad[] = {
      "", "yesterday", "12abc", "-5", "99999999999999999999", "3155378976000000000"};
  for (const auto& text : bad) {
    SCOPED_TRACE(text);
    save->SetLastAppQuitTime({2026, 1, 1, 0, 0, 0});  // a good write re-arms the report
    capture.Clear();
    store->SetString("LastAppQuitTimeString", text);
    EXPECT_EQ(save->LastAppQuitTime(), std::nullopt);
    EXPECT_EQ(save->LastAppQuitTime(), std::nullopt);
    EXPECT_EQ(capture.Errors().size(), 1u) << "reported once, not on every read";
  }
  store->DeleteKey("LastAppQuitTimeString");
  capture.Clear();
  EXPECT_EQ(save->LastAppQuitTime(), std::nullopt);
  EXPECT_TRUE(capture.Errors().empty()) << "no earlier quit is not an error";
}

// Disabling, quitting and destroying must each save the time. The clock moves on an hour between
// them, so a value left by the previous one cannot pass. The last two also show that a manager
// already disabled still writes.
TEST_F(SaveDataTest, QuitTimeIsWrittenWhenTheStoreGoesAway) {
  e.GetTime().SetNowSource([] { return engine::LocalDateTime{2026, 12, 24, 18, 0, 0}; });
  save->SetEnabled(false);
  EXPECT_EQ(save->LastAppQuitTime(), (engine::LocalDateTime{2026, 12, 24, 18, 0, 0}));
  e.GetTime().SetNowSource([] { return engine::LocalDateTime{2026, 12, 24, 19, 0, 0}; });
  e.Quit();
  EXPECT_EQ(save->LastAppQuitTime(), (engine::LocalDateTime{2026, 12, 24, 19, 0, 0}));
  e.GetTime().SetNowSource([] { return engine::LocalDateTime{2026, 12, 24, 20, 0, 0}; });
  e.Destroy(save->Owner());
  e.Step(0.02f);
  // The manager is destroyed by now, so the text is read from the store itself.
  EXPECT_EQ(DecodeQuitTime(store->GetString("LastAppQuitTimeString", "")),
            (engine::LocalDateTime{2026, 12, 24, 20, 0, 0}));
}

// There is no Bind() here: the manager has to find its store among the engine's modules, so the
// module is set before the new component is created and used.
TEST_F(SaveDataTest, StoreComesFromTheEngineModule) {
  auto& loading = *e.Scenes().SceneByName("2_Loading");
  e.Destroy(save->Owner());
  e.Step(0.02f);
  auto module =
      std::shared_ptr<engine::PreferenceStore>(engine::PreferenceStore::OpenInMemory(e.GetLog()));
  e.SetModule(module);
  auto& fresh = loading.CreateObject("SaveData").AddComponent<SaveDataManager>();
  fresh.SetNumberOfPlayerCoins(12);
  EXPECT_EQ(module->GetInt("NumberOfPlayerCoins", 0), 12);
  EXPECT_EQ(SaveDataManager::SceneInstance(), &fresh);
}

TEST_F(SaveDataTest, DumpShowsEveryKeyWithItsDefaultAndNeverWrites) {
  // dump is const, so looking up a key below cannot insert it and alter the size checked at the
  // end.
  const auto dump = DumpSaveData(*save, &settings);
  EXPECT_TRUE(store->Keys().empty());
  EXPECT_EQ(dump["CurrentLevel"], 1);
  EXPECT_EQ(dump["CurrentSkinLevel"], 1);
  EXPECT_EQ(dump["CurrentCharacterID"], 1);
  EXPECT_EQ(dump["CurrentFoodID"], 301);
  EXPECT_EQ(dump["NumberOfPlayerCoins"], 0);
  EXPECT_EQ(dump["CurrentLanguageName"], "English");
  EXPECT_EQ(dump["AudioEnabled"], true);
  EXPECT_EQ(dump["HapticsEnabled"], true);
  for (const char* option :
       {"LeftHanded", "HoldToPunch", "ReducedMotion", "ColorBlindColors", "LargeText"})
    EXPECT_EQ(dump[option], false) << option;
  EXPECT_EQ(dump["IsFirstLaunch"], true);
  EXPECT_EQ(dump["NumberOfProgressionUnlocks"], -1);
  EXPECT_EQ(dump["UnlockCharacterStartID"], -1);
  EXPECT_TRUE(dump["LastAppQuitTimeString"].is_null());
  for (int id : {1, 2, 7}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(dump["Character" + std::to_string(id) + "Unlocked"], false);
    EXPECT_EQ(dump["CharacterLevel4" + std::to_string(id) + "Unlocked"], false);
    EXPECT_EQ(dump["NumberOfCharacterSkinsUnlocked" + std::to_string(id)], 1);
    EXPECT_EQ(dump["CurrentCharacterSkin" + std::to_string(id)], 0);
    EXPECT_EQ(dump["CurrentArmourID" + std::to_string(id)], -1);
    EXPECT_EQ(dump["CurrentWeaponID" + std::to_string(id)], -1);
    EXPECT_EQ(dump["WingsEnabled" + std::to_string(id)], false);
  }
  EXPECT_EQ(dump["Food301Unlocked"], false);
  EXPECT_EQ(dump["Food302Unlocked"], false);
  // 22 keys without an ID, 7 for each of the 3 characters and 1 for each of the 2 foods make 45,
  // so a newly dumped key must be added to this sum.
  EXPECT_EQ(dump.size(), 22u + 3 * 7 + 2);
}

// IDs 42 and 205 are in no settings list, so the dump can learn of them only from the store's
// keys.
TEST_F(SaveDataTest, DumpShowsStoredValuesAndIDsOnlyTheStoreKnows) {
  save->SetNumberOfPlayerCoins(999);
  save->SetCharacterUnlocked(42, true);
  save->SetFoodUnlocked(205, true);
  save->SetTargetEnabled(1, false);
  save->SetLastAppQuitTime({2026, 12, 23, 1, 45, 1});
  const auto keysBefore = store->Keys();
  const auto dump = DumpSaveData(*save, &settings);
  EXPECT_EQ(store->Keys(), keysBefore);
  EXPECT_EQ(dump["NumberOfPlayerCoins"], 999);
  EXPECT_EQ(dump["Character42Unlocked"], true);
  // One stored key is enough to make the dump show character 42's other values too, here with its
  // default.
  EXPECT_EQ(dump["WingsEnabled42"], false);
  EXPECT_EQ(dump["Food205Unlocked"], true);
  EXPECT_EQ(dump["TargetEnabled1"], false);
  EXPECT_EQ(dump["LastAppQuitTimeString"], EncodeQuitTime({2026, 12, 23, 1, 45, 1}));
}

// Plays two processes in turn: the block writes a save and closes it, then a read-only store is
// opened on the same file and dumped. Comparing the file's bytes shows that neither opening nor
// dumping changed it.
TEST(SaveDumpToolTest, AFreshProcessReadsTheSaveBackWithoutChangingIt) {
  const fs::path dir = fs::temp_directory_path() / ("chompion-dump-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "prefs.db").string();
  engine::Log log;
  log.SetConsoleEnabled(false);
  {
    auto store = engine::PreferenceStore::Open(path, log);
    // A manager can be used without an engine or scene; declared after the store, it is destroyed
    // before it.
    SaveDataManager writer;
    writer.Bind(*store, log, nullptr);
    writer.SetNumberOfPlayerCoins(321);
    writer.SetCurrentLevel(4);
  }
  auto bytes = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes();
  engine::PreferenceStoreDef def;
  def.path = path;
  def.access = engine::PreferenceAccess::ReadOnly;
  auto store = engine::PreferenceStore::Open(def, log);
  ContentFixture content(log);
  GameSettings settings;
  // The only food is 303, so the default current food must come from this list and not from a
  // fixed 301.
  settings.foodData = {content.Food(303)};
  const auto dump = DumpSaveData(*store, log, &settings);
  EXPECT_EQ(dump["CurrentFoodID"], 303);
  EXPECT_EQ(dump["NumberOfPlayerCoins"], 321);
  EXPECT_EQ(dump["CurrentLevel"], 4);
  EXPECT_EQ(dump["CurrentSkinLevel"], 4);
  // Closing first makes sure that anything written on closing is in the bytes compared.
  store.reset();
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(log.ErrorCount(), 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace game
