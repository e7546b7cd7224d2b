/*
 * Pins the remote variables to a table of keys, kinds and defaults, and checks how values get into
 * them and out again. Fetch copies a RemoteConfig into static fields once, DumpJson writes the
 * fields back out by key, and RemoteInt and SaturatingInt narrow the wide numbers for int users.
 * Since the fields are shared by the whole process, the fixture resets them before and after each
 * of its tests.
 */
#include "game/core/dvr.h"

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace game {
namespace {

using Kind = engine::RemoteValueKind;

// One row of the table; a single double holds the default of all three kinds, which is exact for
// the small integers used here.
struct Expected {
  const char* key;
  Kind kind;
  double fallback;  // bools as 0/1
};

// The published table of remote variables, in fetch order.
const std::vector<Expected> kTable = {
    {"B_NEW_LEVEL_DESIGN_PROGRESSION", Kind::Bool, 0},
    {"B_FOOD_UNLOCKED_BY_LEVEL_PROGRESSION", Kind::Bool, 0},
    {"B_FOOD_UNLOCK_COLLECT_LATER_UI", Kind::Bool, 0},
    {"B_MONSTER_UNLOCK_COLLECT_LATER_UI", Kind::Bool, 0},
    {"F_BOSS_PUNCH_DELAY", Kind::Float, 1.5},
    {"F_BOSS_BALLS_DAMAGE_MULTIPLIER", Kind::Float, 1},
    {"F_BOSS_PUNCH_POWER_MULTIPLIER", Kind::Float, 1},
    {"B_END_LEVEL_RANDOM_TARGETS", Kind::Bool, 1},
    {"I_BOSS_KICK_FORCE_Z", Kind::Int, 20},
    {"I_BOSS_KICK_FORCE_Y", Kind::Int, 75},
    {"I_BOSS_KICK_FORCE_X", Kind::Int, 0},
    {"I_RV_COOLDOWN_INTERVAL", Kind::Int, 60},
    {"I_COIN_MULTIPLER_SCREEN_INTERVAL", Kind::Int, 1},
    {"I_COIN_MULTIPLER_SCREEN_START", Kind::Int, 2},
    {"B_COIN_MULTIPLER_SCREEN_ENABLED", Kind::Bool, 1},
    {"I_RATING_NEXT_LEVEL_DELAY", Kind::Int, 5},
    {"I_RATING_SESSION_FIRST_LEVEL_DELAY", Kind::Int, 2},
    {"I_RATING_LAUNCH_FIRST_FEVEL_DELAY", Kind::Int, 2},
    {"B_ISLAND_UNLOCKS_ENABLED", Kind::Bool, 1},
    {"I_SHOP_RV_COIN_VALUE", Kind::Int, 500},
    {"B_PROGRESSION_UNLOCK_ALWAYS", Kind::Bool, 0},
    {"I_PROGRESSION_UNLOCK_UI_TYPE", Kind::Int, 1},
    {"B_INTERSTITIAL_AFTER_EVERY_LEVEL", Kind::Bool, 1},
    {"B_INTERSTITIAL_TRIGGER_AFTER_KICKS", Kind::Bool, 0},
    {"B_INTERSTITIAL_TRIGGER_CHEST", Kind::Bool, 0},
    {"B_INTERSTITIAL_TRIGGER_EVOLUTION", Kind::Bool, 0},
    {"B_INTERSTITIAL_TRIGGER_BRIDGE", Kind::Bool, 0},
    {"B_INTERSTITIAL_TRIGGER_FAIL", Kind::Bool, 0},
    {"I_INTERSTITIAL_TIMER_DURATION", Kind::Int, 40},
    {"B_INTERSTITIAL_TIMER_STATUS", Kind::Bool, 0},
    {"F_CHARACTER_SPEED", Kind::Float, 1},
    {"I_RV_BONUS_START", Kind::Int, 2},
    {"I_RV_BONUS_INTERVAL", Kind::Int, 0},
    {"B_RV_BONUS_ENABLED", Kind::Bool, 1},
    {"I_INTERSTITIAL_INTERVAL_LEVEL", Kind::Int, 0},
    {"I_INTERSTITIAL_START_LEVEL", Kind::Int, 2},
};

// Reads the live field through the pointer that matches the kind, not the default stored beside
// it.
double Current(const DVR::Variable& v) {
  switch (v.kind) {
    case Kind::Bool:
      return *v.boolField ? 1 : 0;
    case Kind::Int:
      return static_cast<double>(*v.intField);
    case Kind::Float:
      return *v.floatField;
  }
  // NaN equals nothing, so a kind without a case above would fail the comparison instead of
  // passing as 0.
  return std::nan("");
}

// Resetting also clears the fetched state, without which the Fetch in a later test would be
// ignored.
class DVRTest : public ::testing::Test {
 protected:
  DVRTest() : capture(log) { DVR::Reset(); }
  ~DVRTest() override { DVR::Reset(); }
  engine::Log log;
  engine::LogCapture capture;
};

TEST_F(DVRTest, EveryVariableHasItsKeyKindAndDefaultInOrder) {
  const auto variables = DVR::Variables();
  // The sizes must match before the loop, which indexes both lists with the same counter.
  ASSERT_EQ(variables.size(), kTable.size());
  ASSERT_EQ(variables.size(), 36u);
  // With no remote data every field holds its default, also after a fetch.
  DVR::Fetch(engine::RemoteConfig());
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    SCOPED_TRACE(kTable[i].key);
    EXPECT_EQ(variables[i].key, kTable[i].key);
    EXPECT_EQ(variables[i].kind, kTable[i].kind);
    // The name is the key without its two-character kind prefix: "F_BOSS_PUNCH_DELAY" gives
    // "BOSS_PUNCH_DELAY".
    EXPECT_EQ(variables[i].name, std::string_view(kTable[i].key).substr(2));
    EXPECT_DOUBLE_EQ(Current(variables[i]), kTable[i].fallback);
  }
}

// The first Fetch settles the values for the run, so a setting cannot change halfway through a
// session. The text given for an integer key costs one error and leaves only that field at its
// default; the other three values are still taken.
TEST_F(DVRTest, FetchTakesRemoteValuesOnceForTheRun) {
  const auto keys = DVR::KnownKeys();
  auto config = engine::RemoteConfig::LoadText(
      R"({"B_NEW_LEVEL_DESIGN_PROGRESSION": true, "F_BOSS_PUNCH_DELAY": 0.75,
          "I_SHOP_RV_COIN_VALUE": 900, "I_BOSS_KICK_FORCE_Y": "high"})",
      "remote.json", keys, log);
  DVR::Fetch(config);
  EXPECT_TRUE(DVR::NEW_LEVEL_DESIGN_PROGRESSION);
  EXPECT_DOUBLE_EQ(DVR::BOSS_PUNCH_DELAY, 0.75);
  EXPECT_EQ(DVR::SHOP_RV_COIN_VALUE, 900);
  EXPECT_EQ(DVR::BOSS_KICK_FORCE_Y, 75) << "a malformed value keeps its default";
  EXPECT_EQ(capture.Errors().size(), 1u);

  // A later fetch (values that arrived after the first use) changes nothing.
  auto later =
      engine::RemoteConfig::LoadText(R"({"I_SHOP_RV_COIN_VALUE": 1})", "later.json", keys, log);
  DVR::Fetch(later);
  EXPECT_EQ(DVR::SHOP_RV_COIN_VALUE, 900);
  EXPECT_TRUE(DVR::IsFetched());
}

TEST_F(DVRTest, DumpListsAll36ByKeyInOrder) {
  // Set directly, without a Fetch, so the dump has to read the live field rather than the default
  // of 500.
  DVR::SHOP_RV_COIN_VALUE = 123;
  const auto dump = DVR::DumpJson();
  ASSERT_EQ(dump.size(), 36u);
  std::size_t i = 0;
  // The table is not alphabetical (B_NEW_LEVEL_DESIGN_PROGRESSION precedes
  // B_FOOD_UNLOCKED_BY_LEVEL_PROGRESSION), so the dump must keep insertion order, which the plain
  // nlohmann::json object does not.
  for (const auto& [key, value] : dump.items()) EXPECT_EQ(key, kTable[i++].key);
  EXPECT_EQ(dump["I_SHOP_RV_COIN_VALUE"], 123);
  EXPECT_EQ(dump["B_RV_BONUS_ENABLED"], true);
  EXPECT_EQ(dump["F_BOSS_PUNCH_DELAY"], 1.5);
}

// The upper half is dropped and bit 31 becomes the sign. 0x100000005 is 2^32 + 5 and gives 5,
// 0xFFFFFFFF has all low bits set and gives -1, and 0x80000000 has only the sign bit and gives
// INT_MIN.
TEST(RemoteNumberTest, IntConsumersTakeTheLow32Bits) {
  EXPECT_EQ(RemoteInt(5), 5);
  EXPECT_EQ(RemoteInt(-1), -1);
  EXPECT_EQ(RemoteInt(0x100000005LL), 5);
  EXPECT_EQ(RemoteInt(0xFFFFFFFFLL), -1);
  EXPECT_EQ(RemoteInt(0x80000000LL), INT_MIN);
}

// Converting a double outside the int range, or NaN, is undefined behaviour in C++, so both have
// to be handled before the cast. Values in range lose their fraction towards zero, which is why
// -7.9 gives -7 and not -8.
TEST(RemoteNumberTest, DoubleToIntSaturatesAndNaNIsZero) {
  EXPECT_EQ(SaturatingInt(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(SaturatingInt(1e20), INT_MAX);
  EXPECT_EQ(SaturatingInt(-1e20), INT_MIN);
  EXPECT_EQ(SaturatingInt(std::numeric_limits<double>::infinity()), INT_MAX);
  EXPECT_EQ(SaturatingInt(7.9), 7);
  EXPECT_EQ(SaturatingInt(-7.9), -7);
}

}  // namespace
}  // namespace game
