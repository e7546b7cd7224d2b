/*
 * Tests the game settings record from two sides: how its getters combine authored fields with the
 * static DVR values, and how the record is read from JSON and checked. The getter tests set both
 * sources to different values and see which one comes through. The file tests write settings into
 * a scratch assets folder, load them through engine::Assets and look at the record and the
 * collected errors. Both fixtures reset DVR before and after each test, because its fields are
 * shared by the whole process.
 */
#include "game/core/game_settings.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/json_fields.h"
#include "engine/core/engine.h"
#include "game/core/dvr.h"
#include "game/core/game_events.h"

namespace game {

// A stand-in for the level module's kind: enough to tell the two concrete kinds apart.
class LevelGenerationData {
 public:
  // Filled from the "kind" field of the JSON file; the theme test hands out a view of this string,
  // so the record has to outlive that view.
  std::string kind;
  void Fields(engine::FieldVisitor& v) { v("kind", kind); }
};

namespace {

namespace fs = std::filesystem;

// Without CHOMPION_ROOT the tests that read the real settings file must be started from the
// repository root.
fs::path RepoRoot() {
  const char* root = std::getenv("CHOMPION_ROOT");
  return root ? fs::path(root) : fs::current_path();
}

// The settings member is default-constructed, so its tests depend on no file.
class GameSettingsTest : public ::testing::Test {
 protected:
  GameSettingsTest() { DVR::Reset(); }
  ~GameSettingsTest() override { DVR::Reset(); }
  GameSettings settings;
};

// One getter with the two sources it chooses between. The read function returns a double so that
// bool, int and float getters fit in one table, with bools as 0 and 1.
struct OverrideCase {
  const char* getter;
  std::function<void(GameSettings&, bool enabled)> setOverride;  // also sets the authored value
  std::function<void()> setRemote;                               // a remote value unlike it
  std::function<double(const GameSettings&)> read;
  double authored;
  double remote;
};

TEST_F(GameSettingsTest, AuthoredOverrideWinsOnlyWhileItsFlagIsOn) {
  // In each row the authored and the remote value differ; if they were equal, the test could not
  // tell which one the getter returned.
  const std::vector<OverrideCase> cases = {
      {"EndMultiplierScreenEnabled",
       [](GameSettings& s, bool on) {
         // Authored false against remote true: an override can also switch a feature off, which
         // the force flags tested further down cannot.
         s.endMultiplierScreenEnabledOverrideEnabled = on;
         s.endMultiplierScreenEnabledOverride = false;
       },
       [] { DVR::COIN_MULTIPLER_SCREEN_ENABLED = true; },
       [](const GameSettings& s) { return s.EndMultiplierScreenEnabled() ? 1.0 : 0.0; }, 0, 1},
      {"EndMultiplierScreenLevelInterval",
       [](GameSettings& s, bool on) {
         s.endMultiplierScreenIntervalLevelOverrideEnabled = on;
         s.endMultiplierScreenIntervalLevelOverride = 4;
       },
       [] { DVR::COIN_MULTIPLER_SCREEN_INTERVAL = 7; },
       [](const GameSettings& s) { return s.EndMultiplierScreenLevelInterval(); }, 4, 7},
      {"EndMultiplierScreenStartLevel",
       [](GameSettings& s, bool on) {
         s.endMultiplierScreenStartLevelOverrideEnabled = on;
         s.endMultiplierScreenStartLevelOverride = 3;
       },
       [] { DVR::COIN_MULTIPLER_SCREEN_START = 9; },
       [](const GameSettings& s) { return s.EndMultiplierScreenStartLevel(); }, 3, 9},
      {"ProgressionUnlockAlways",
       [](GameSettings& s, bool on) {
         // The other way round from the row for the multiplier screen: here the authored value
         // turns on what the remote value leaves off.
         s.progressionUnlockAlwaysOverrideEnabled = on;
         s.progressionUnlockAlwaysOverrideValue = true;
       },
       [] { DVR::PROGRESSION_UNLOCK_ALWAYS = false; },
       [](const GameSettings& s) { return s.ProgressionUnlockAlways() ? 1.0 : 0.0; }, 1, 0},
      {"ProgressionUnlockUIType",
       [](GameSettings& s, bool on) {
         s.progressionUnlockUITypeOverrideEnabled = on;
         s.progressionUnlockUITypeOverrideValue = 2;
       },
       [] { DVR::PROGRESSION_UNLOCK_UI_TYPE = 0; },
       [](const GameSettings& s) { return s.ProgressionUnlockUIType(); }, 2, 0},
      {"ShopRVCoinValue",
       [](GameSettings& s, bool on) {
         s.shopRVCoinValueOverrideEnabled = on;
         s.shopRVCoinValueOverrideValue = 250;
       },
       [] { DVR::SHOP_RV_COIN_VALUE = 800; },
       [](const GameSettings& s) { return s.ShopRVCoinValue(); }, 250, 800},
      {"CoinsPerRewardVideo",
       [](GameSettings& s, bool on) {
         // The same two fields and the same remote value as in the row above: both getters answer
         // from one setting, so changing it moves the shop offer and the reward together.
         s.shopRVCoinValueOverrideEnabled = on;
         s.shopRVCoinValueOverrideValue = 250;
       },
       [] { DVR::SHOP_RV_COIN_VALUE = 800; },
       [](const GameSettings& s) { return s.CoinsPerRewardVideo(); }, 250, 800},
      {"RatingLaunchFirstLevelDelay",
       [](GameSettings& s, bool on) {
         s.ratingLaunchFirstLevelDelayOverrideEnabled = on;
         s.ratingLaunchFirstLevelDelayOverride = 4;
       },
       [] { DVR::RATING_LAUNCH_FIRST_FEVEL_DELAY = 6; },
       [](const GameSettings& s) { return s.RatingLaunchFirstLevelDelay(); }, 4, 6},
      {"RatingSessionFirstLevelDelay",
       [](GameSettings& s, bool on) {
         s.ratingSessionFirstLevelDelayOverrideEnabled = on;
         s.ratingSessionFirstLevelDelayOverride = 3;
       },
       [] { DVR::RATING_SESSION_FIRST_LEVEL_DELAY = 8; },
       [](const GameSettings& s) { return s.RatingSessionFirstLevelDelay(); }, 3, 8},
      {"RatingNextLevelDelay",
       [](GameSettings& s, bool on) {
         s.ratingNextLevelDelayOverrideEnabled = on;
         s.ratingNextLevelDelayOverride = 1;
       },
       [] { DVR::RATING_NEXT_LEVEL_DELAY = 10; },
       [](const GameSettings& s) { return s.RatingNextLevelDelay(); }, 1, 10},
      {"IslandUnlocksEnabled",
       [](GameSettings& s, bool on) {
         s.unlockIslandsEnabledOverrideEnabled = on;
         s.unlockIslandsEnabledOverride = false;
       },
       [] { DVR::ISLAND_UNLOCKS_ENABLED = true; },
       [](const GameSettings& s) { return s.IslandUnlocksEnabled() ? 1.0 : 0.0; }, 0, 1},
      {"EndLevelRandomTargetsEnabled",
       [](GameSettings& s, bool on) {
         s.endLevelRandomTargetsOverrideEnabled = on;
         s.endLevelRandomTargetsOverride = false;
       },
       [] { DVR::END_LEVEL_RANDOM_TARGETS = true; },
       [](const GameSettings& s) { return s.EndLevelRandomTargetsEnabled() ? 1.0 : 0.0; }, 0, 1},
      {"RVCooldownInterval",
       [](GameSettings& s, bool on) {
         // The override is a float while the remote value is a whole number, so 12.5 shows that
         // the getter does not cut the fraction. It is exact in binary, so widening it to double
         // loses nothing.
         s.rVCooldownInterOverrideEnabled = on;
         s.rVCooldownInterOverride = 12.5f;
       },
       [] { DVR::RV_COOLDOWN_INTERVAL = 90; },
       [](const GameSettings& s) { return s.RVCooldownInterval(); }, 12.5, 90},
      {"ISTriggerDuration",
       [](GameSettings& s, bool on) {
         s.ISTriggerDurationOverrideEnabled = on;
         s.ISTriggerDurationOverride = 7.5f;
       },
       [] { DVR::INTERSTITIAL_TIMER_DURATION = 33; },
       [](const GameSettings& s) { return s.ISTriggerDuration(); }, 7.5, 33},
      {"UnlockOnlyCharactersThroughProgression",
       [](GameSettings& s, bool on) {
         // This getter speaks of characters but falls back to the remote value about foods.
         s.unlockOnlyCharactersThroughProgressionOverrideEnabled = on;
         s.unlockOnlyCharactersThroughProgressionOverride = true;
       },
       [] { DVR::FOOD_UNLOCKED_BY_LEVEL_PROGRESSION = false; },
       [](const GameSettings& s) { return s.UnlockOnlyCharactersThroughProgression() ? 1.0 : 0.0; },
       1, 0},
  };
  for (const OverrideCase& c : cases) {
    SCOPED_TRACE(c.getter);
    // Remote values set by an earlier row would otherwise remain, as would the overrides if the
    // record were reused.
    DVR::Reset();
    GameSettings s;
    c.setRemote();
    // The authored value is written even with the flag off, so this step proves that a value
    // without its flag is ignored.
    c.setOverride(s, false);
    EXPECT_DOUBLE_EQ(c.read(s), c.remote) << "flag off: the remote value";
    c.setOverride(s, true);
    EXPECT_DOUBLE_EQ(c.read(s), c.authored) << "flag on: the authored value";
  }
}

// The result is the force flag or the remote switch. Force on gives true for both remote values,
// and force off passes the remote value through, so a force flag left off never disables anything.
TEST_F(GameSettingsTest, ForceFlagsTurnRemoteSwitchesOn) {
  struct Case {
    const char* getter;
    // Pointers to the field, the remote switch and the getter let one loop cover all the rows; a
    // row that pairs the wrong ones fails.
    bool GameSettings::*force;
    bool* remote;
    bool (GameSettings::*read)() const;
  };
  const Case cases[] = {
      {"BonusRVsEnabled", &GameSettings::forceBonusRVsEnabled, &DVR::RV_BONUS_ENABLED,
       &GameSettings::BonusRVsEnabled},
      {"ISTriggersEnabled", &GameSettings::forceISTriggers, &DVR::INTERSTITIAL_TIMER_STATUS,
       &GameSettings::ISTriggersEnabled},
      {"KickISTriggerEnabled", &GameSettings::forceKickTrigger,
       &DVR::INTERSTITIAL_TRIGGER_AFTER_KICKS, &GameSettings::KickISTriggerEnabled},
      {"GameLostISTriggerEnabled", &GameSettings::forceGameLostTrigger,
       &DVR::INTERSTITIAL_TRIGGER_FAIL, &GameSettings::GameLostISTriggerEnabled},
      {"ChestISTriggerEnabled", &GameSettings::forceChestTrigger, &DVR::INTERSTITIAL_TRIGGER_CHEST,
       &GameSettings::ChestISTriggerEnabled},
      {"EvolutionISTriggerEnabled", &GameSettings::forceEvolutionTrigger,
       &DVR::INTERSTITIAL_TRIGGER_EVOLUTION, &GameSettings::EvolutionISTriggerEnabled},
      {"RunnerStartISTriggerEnabled", &GameSettings::forceBridgeTrigger,
       &DVR::INTERSTITIAL_TRIGGER_BRIDGE, &GameSettings::RunnerStartISTriggerEnabled},
      {"LevelEndISEnabled", &GameSettings::forceLevelEndISEnabled,
       &DVR::INTERSTITIAL_AFTER_EVERY_LEVEL, &GameSettings::LevelEndISEnabled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.getter);
    GameSettings s;
    for (bool remote : {false, true}) {
      *c.remote = remote;
      // Set in both passes, because the previous pass leaves the flag on.
      s.*c.force = false;
      EXPECT_EQ((s.*c.read)(), remote);
      s.*c.force = true;
      EXPECT_TRUE((s.*c.read)());
    }
  }
}

// 0x100000003 is 2^32 + 3, so only the low 32 bits, 3, reach the caller. The two smaller numbers
// pass unchanged and differ from each other, which would reveal swapped start and interval values.
TEST_F(GameSettingsTest, RemoteOnlyGettersNarrowTo32Bits) {
  DVR::RV_BONUS_START = 0x100000003LL;
  DVR::INTERSTITIAL_START_LEVEL = 4;
  DVR::INTERSTITIAL_INTERVAL_LEVEL = 6;
  EXPECT_EQ(settings.StartingLevelForRVBonuses(), 3);
  EXPECT_EQ(settings.StartingLevelForInterstitials(), 4);
  EXPECT_EQ(settings.LevelIntervalBetweenInterstitials(), 6);
}

TEST_F(GameSettingsTest, BossBallDamageRoundsHalvesToEven) {
  struct Case {
    int damage;
    double multiplier;
    int expected;
  };
  const Case cases[] = {
      {5, 1.5, 8}, {5, 0.5, 2}, {3, 0.5, 2}, {5, 1.0, 5}, {4, 0.0, 0}, {1000000, 1e6, INT_MAX},
  };
  for (const Case& c : cases) {
    settings.bossBallDamage = c.damage;
    DVR::BOSS_BALLS_DAMAGE_MULTIPLIER = c.multiplier;
    EXPECT_EQ(settings.BossBallDamage(), c.expected) << c.damage << " x " << c.multiplier;
  }
}

// Three different numbers make a swapped axis visible. The override replaces the whole vector, not
// single components.
TEST_F(GameSettingsTest, BossKickForceIsXYZOfTheRemoteIntegersUnlessOverridden) {
  DVR::BOSS_KICK_FORCE_X = 1;
  DVR::BOSS_KICK_FORCE_Y = 2;
  DVR::BOSS_KICK_FORCE_Z = 3;
  EXPECT_EQ(settings.BossKickForce(), glm::vec3(1, 2, 3));
  settings.bossKickForceOverrideEnabled = true;
  settings.bossKickForceOverride = glm::vec3(4, 5, 6);
  EXPECT_EQ(settings.BossKickForce(), glm::vec3(4, 5, 6));
}

TEST_F(GameSettingsTest, CameraTypeRaisesOnEveryWriteWhileAHubExists) {
  settings.SetCameraType(GameSettings::CameraTypeEnum::SingleLevel);  // no engine: kept, no raise
  EXPECT_EQ(settings.CameraType(), GameSettings::CameraTypeEnum::SingleLevel);

  engine::Engine e({.logToConsole = false});
  e.Scenes().CreateScene("2_Game");
  // The setter reaches this hub without being given it, so the hub has to exist before the writes
  // that are counted.
  auto& hub = e.CreateGameObject("Hub").AddComponent<GameEvents>();
  int raised = 0;
  hub.onGameCameraTypeChanged.AddListener(nullptr, [&] {
    ++raised;
    // The new type must be stored before the event goes out, since listeners read it back from the
    // settings.
    EXPECT_EQ(settings.CameraType(), GameSettings::CameraTypeEnum::ContinuousLevels);
  });
  settings.SetCameraType(GameSettings::CameraTypeEnum::ContinuousLevels);
  // Writing the same value again still raises: there is no check for a change, so listeners have
  // to cope with repeats.
  settings.SetCameraType(GameSettings::CameraTypeEnum::ContinuousLevels);
  EXPECT_EQ(raised, 2);
}

// Settings files in a scratch assets folder.
class SettingsFileTest : public ::testing::Test {
 protected:
  SettingsFileTest() {
    DVR::Reset();
    root = fs::temp_directory_path() / ("chompion-settings-" + std::to_string(getpid()));
    // The levels folder is made along with its parent, as opening an output file does not create
    // missing folders.
    fs::create_directories(root / "data/levels");
    log.SetConsoleEnabled(false);
  }
  ~SettingsFileTest() override {
    DVR::Reset();
    fs::remove_all(root);
  }
  // The folder of the path must exist already. The stream is a temporary, so the file is flushed
  // and closed when the statement ends, before a test loads it.
  void Write(const std::string& path, const nlohmann::json& json) {
    std::ofstream(root / path) << json.dump(2);
  }
  // Starts from the real file, so tests that break one field stay in step with the authored
  // settings. If the file cannot be opened, the parser throws on the empty input and the test
  // fails here.
  nlohmann::json RealSettings() {
    std::ifstream in(RepoRoot() / "assets/data/settings.json");
    return nlohmann::json::parse(in);
  }

  fs::path root;
  engine::Log log;
};

// With the override on, the kind of the override asset decides and the remote switch is ignored;
// with it off, the remote switch decides. Each step sets the remote switch so that a getter
// looking at the wrong source would give the opposite answer.
TEST_F(SettingsFileTest, ThemeProgressionFollowsTheOverrideAssetsKind) {
  Write("data/levels/default.json", {{"kind", "DefaultLevelGenerationData"}});
  Write("data/levels/theme.json", {{"kind", "ThemeLevelGenerationData"}});
  engine::Assets assets(root, log);
  // Registered before the first Resolve, because without a registered kind a reference is only
  // checked for its file and yields no record. The callback tells the settings which concrete kind
  // a loaded record has.
  RegisterContentKind<LevelGenerationData>(
      assets, "level-generation data",
      {.concreteKind = [](const LevelGenerationData& d) { return std::string_view(d.kind); }});
  GameSettings s;
  engine::AssetErrors errors;
  DVR::NEW_LEVEL_DESIGN_PROGRESSION = true;

  s.levelGenerationOverrideEnabled = true;
  // Each SetPath is followed by a Resolve, which loads the new file whose kind the getter then
  // looks at.
  s.levelGenerationDataOverride.SetPath("data/levels/default");
  ASSERT_TRUE(s.levelGenerationDataOverride.Resolve(assets, errors));
  EXPECT_FALSE(s.ThemeLevelProgressionEnabled()) << "a default-kind override, whatever the remote";
  // Addresses are compared to show that the getter returns the field itself and not an equal copy.
  EXPECT_EQ(&s.GetLevelGenerationData(), &s.levelGenerationDataOverride);

  s.levelGenerationDataOverride.SetPath("data/levels/theme");
  ASSERT_TRUE(s.levelGenerationDataOverride.Resolve(assets, errors));
  // Turned off on purpose: the theme answer below can then only come from the override asset.
  DVR::NEW_LEVEL_DESIGN_PROGRESSION = false;
  EXPECT_TRUE(s.ThemeLevelProgressionEnabled());

  // The override reference still holds the theme record, so a false answer shows that its flag is
  // checked before its kind.
  s.levelGenerationOverrideEnabled = false;
  EXPECT_FALSE(s.ThemeLevelProgressionEnabled());
  EXPECT_EQ(&s.GetLevelGenerationData(), &s.defaultLevelGenerationData);
  DVR::NEW_LEVEL_DESIGN_PROGRESSION = true;
  EXPECT_TRUE(s.ThemeLevelProgressionEnabled());
  EXPECT_EQ(&s.GetLevelGenerationData(), &s.themeLevelGenerationData);
  EXPECT_TRUE(errors.empty());
}

// Guards the authored file and the record's field list against drifting apart: a field added to
// only one of them is reported here as missing or unknown.
TEST_F(SettingsFileTest, AuthoredFileHasEveryFieldAndNothingElse) {
  const nlohmann::json authored = RealSettings();
  // Only this file is copied to the scratch folder, so references to foods, levels and other
  // content cannot resolve there and their errors are expected.
  Write("data/settings.json", authored);
  engine::Assets assets(root, log);
  engine::AssetErrors errors;
  const GameSettings* s = assets.Load<GameSettings>(kGameSettingsPath, errors);
  ASSERT_NE(s, nullptr);
  // Content records live in other folders and may not be here; every other
  // problem (a missing, unknown or mistyped field) is a fault of the file.
  for (const auto& e : errors) {
    // These two messages are the ones that absent content files can cause.
    const bool content = e.message.find("dangling") != std::string::npos ||
                         e.message.find("needs at least one") != std::string::npos;
    EXPECT_TRUE(content) << e.ToString();
  }
  // Writing the record back gives exactly the authored keys.
  GameSettings copy = *s;
  const nlohmann::json written = engine::WriteRecord(copy);
  // Only the top-level key names are compared, in sorted order, so neither values nor the order in
  // the file matter. This catches a key that is read but not written back.
  std::set<std::string> writtenKeys, authoredKeys;
  for (const auto& [k, v] : written.items()) writtenKeys.insert(k);
  for (const auto& [k, v] : authored.items()) authoredKeys.insert(k);
  EXPECT_EQ(writtenKeys, authoredKeys);
  // Spot checks that enum names and a curve arrive as real values and not as the defaults of an
  // empty record.
  EXPECT_EQ(s->HapticsEnabledHaptic(), engine::HapticType::Selection);
  EXPECT_EQ(s->CameraType(), GameSettings::CameraTypeEnum::ThreeLevel);
  EXPECT_FALSE(s->CharacterGrowBounceCurve().keys.empty());
}

// Makes four separate faults in one file, which requires the loader to go on after the first and
// collect them all.
TEST_F(SettingsFileTest, BrokenFieldsAreReportedWithTheirPath) {
  nlohmann::json broken = RealSettings();
  broken.erase("bossHealth");
  // Together with the erase above this imitates a misspelt key, which is reported twice: the right
  // name as missing and the wrong one as unknown.
  broken["bossHealthh"] = 3;
  broken["foodEatenHaptic"] = "Rumble";
  broken["foodData"] = nlohmann::json::array();
  Write("data/settings.json", broken);
  engine::Assets assets(root, log);
  engine::AssetErrors errors;
  // A record comes back despite the errors, so callers have to look at the error list and not just
  // at the pointer.
  ASSERT_NE(assets.Load<GameSettings>(kGameSettingsPath, errors), nullptr);
  // File and path must match exactly, the message only in part. Other errors, such as the dangling
  // content references, are passed over.
  auto has = [&](const std::string& path, const std::string& fragment) {
    for (const auto& e : errors)
      if (e.file == "data/settings.json" && e.jsonPath == path &&
          e.message.find(fragment) != std::string::npos)
        return true;
    return false;
  };
  EXPECT_TRUE(has("bossHealth", "missing required field"));
  EXPECT_TRUE(has("bossHealthh", "unknown field"));
  EXPECT_TRUE(has("foodEatenHaptic", "unknown value \"Rumble\""));
  EXPECT_TRUE(has("foodData", "needs at least one food"));
}

// FoodData has no registered kind in this Assets object, so Resolve can only look for the file. A
// missing file gives one error that names it with the .json ending; an existing one resolves but
// leaves Get() null, so a successful Resolve does not promise a record.
TEST_F(SettingsFileTest, ContentReferenceWithoutItsKindIsCheckedForItsFile) {
  engine::Assets assets(root, log);
  engine::AssetErrors errors;
  ContentRef<FoodData> food("data/foods/apple");
  EXPECT_FALSE(food.Resolve(assets, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].file, "data/foods/apple.json");
  fs::create_directories(root / "data/foods");
  // An empty object is enough here, since nothing reads its fields yet.
  Write("data/foods/apple.json", nlohmann::json::object());
  errors.clear();
  EXPECT_TRUE(food.Resolve(assets, errors));
  EXPECT_EQ(food.Get(), nullptr) << "nothing to read it with until its module registers";
}

TEST_F(SettingsFileTest, AnUnlockIntervalBelowOneLevelIsAnError) {
  // The unlock bar divides by the interval: 0 (or less) would make it NaN.
  for (int levels : {0, -2}) {
    SCOPED_TRACE(levels);
    nlohmann::json authored = RealSettings();
    ASSERT_FALSE(authored["progressionUnlocks"].empty());
    // The second entry is changed, so the path in the error has to carry the right index, [1], and
    // not simply the first.
    authored["progressionUnlocks"][1]["numberOfLevelsToUnlock"] = levels;
    Write("data/settings.json", authored);
    // A new Assets for each value keeps the record loaded for 0 from answering for -2.
    engine::Assets assets(root, log);
    engine::AssetErrors errors;
    assets.Load<GameSettings>(kGameSettingsPath, errors);
    // Counted rather than just searched for, so a fault reported twice fails as well. The many
    // errors about absent content do not contain this path and are not counted.
    int found = 0;
    for (const auto& e : errors)
      if (e.ToString().find("progressionUnlocks[1].numberOfLevelsToUnlock") != std::string::npos)
        ++found;
    EXPECT_EQ(found, 1);
  }
}

}  // namespace
}  // namespace game
