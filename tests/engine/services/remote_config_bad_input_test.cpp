// Remote configuration files a broken pipeline or a hostile user could send:
// none may stop the game, each keeps the defaults with an error naming what.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/services/remote_config.h"

namespace engine {
namespace {

// The two numbers are the lowest and highest accepted values, both included. The Bool key has no
// range.
const std::vector<RemoteKey> kRanged = {
    {"F_CHARACTER_SPEED", RemoteValueKind::Float, 0.1, 10},
    {"F_BOSS_PUNCH_DELAY", RemoteValueKind::Float, 0.05, 30},
    {"I_SHOP_RV_COIN_VALUE", RemoteValueKind::Int, 0, 1000000},
    {"B_RV_BONUS_ENABLED", RemoteValueKind::Bool},
};

// Nested(2, "1") gives "[[1]]"; with an empty inner text the innermost array is empty.
std::string Nested(int depth, const std::string& inner) {
  return std::string(static_cast<std::size_t>(depth), '[') + inner +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(RemoteConfigBadInputTest, WholeFileFaultsKeepEveryDefaultWithOneError) {
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  // The largest double is about 1.8e308, so 1e999 can't be held and the text counts as invalid.
  // That costs the whole file: the harmless 5 beside -1e999 is lost as well.
  const Case cases[] = {
      {"a number too big for a double", R"({"F_CHARACTER_SPEED": 1e999})", "not valid JSON"},
      {"a negative number too big", R"({"F_CHARACTER_SPEED": -1e999, "I_SHOP_RV_COIN_VALUE": 5})",
       "not valid JSON"},
      // 100,000 levels of arrays: 200 KB, well under the size cap.
      {"values nested 100,000 deep", "{\"F_CHARACTER_SPEED\": " + Nested(100000, "1") + "}",
       "nest deeper than 64"},
      {"a bare value nested deep", Nested(100000, ""), "nest deeper than 64"},
      {"nested objects",
       [] {
         // Opens 5000 objects, each the value of "a" in the one before, and closes them all after
         // the innermost 1.
         std::string text;
         for (int i = 0; i < 5000; ++i) text += "{\"a\": ";
         return text + "1" + std::string(5000, '}');
       }(),
       "nest deeper than 64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    LogCapture capture(log);
    RemoteConfig config = RemoteConfig::LoadText(c.text, "remote.json", kRanged, log);
    // No key survives, so the getter below returns the default it is given.
    EXPECT_TRUE(config.Keys().empty());
    EXPECT_DOUBLE_EQ(config.GetFloat("F_CHARACTER_SPEED", 1.0), 1.0);
    // One error stands for the whole file, however many keys it held.
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("remote.json"), std::string::npos) << capture.Errors()[0];
    EXPECT_NE(capture.Errors()[0].find(c.says), std::string::npos) << capture.Errors()[0];
    EXPECT_NE(capture.Errors()[0].find("keeps its default"), std::string::npos);
  }
}

TEST(RemoteConfigBadInputTest, ShallowNestingIsAnOrdinaryWrongKind) {
  Log log;
  LogCapture capture(log);
  // 60 arrays inside the outer object make 61 levels, under the limit of 64. The file therefore
  // parses, and only the key with the wrong kind is refused while its neighbour loads.
  RemoteConfig config = RemoteConfig::LoadText(
      "{\"F_CHARACTER_SPEED\": " + Nested(60, "1") + ", \"I_SHOP_RV_COIN_VALUE\": 7}",
      "remote.json", kRanged, log);
  EXPECT_EQ(config.GetInt("I_SHOP_RV_COIN_VALUE", 500), 7);
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_NE(capture.Errors()[0].find("expected a number, found an array"), std::string::npos)
      << capture.Errors()[0];
}

TEST(RemoteConfigBadInputTest, ValuesOutsideTheirRangeKeepTheDefault) {
  struct Case {
    std::string json;  // one entry
    const char* key;
    const char* value;  // as the error must quote it
  };
  // 1e308 still fits a double, so it passes the parser and fails on range alone. The largest
  // 64-bit integer must be quoted digit for digit; by way of a double it would end in 808.
  const Case cases[] = {
      {R"("F_CHARACTER_SPEED": 0)", "F_CHARACTER_SPEED", "0"},
      {R"("F_CHARACTER_SPEED": -1)", "F_CHARACTER_SPEED", "-1"},
      {R"("F_CHARACTER_SPEED": -1e308)", "F_CHARACTER_SPEED", "-1e+308"},
      {R"("F_BOSS_PUNCH_DELAY": 1e308)", "F_BOSS_PUNCH_DELAY", "1e+308"},
      {R"("I_SHOP_RV_COIN_VALUE": -5)", "I_SHOP_RV_COIN_VALUE", "-5"},
      {R"("I_SHOP_RV_COIN_VALUE": 9223372036854775807)", "I_SHOP_RV_COIN_VALUE",
       "9223372036854775807"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Log log;
    LogCapture capture(log);
    // The extra key is false in the file and read with a default of true, so false proves that it
    // was loaded.
    RemoteConfig config = RemoteConfig::LoadText("{" + c.json + ", \"B_RV_BONUS_ENABLED\": false}",
                                                 "remote.json", kRanged, log);
    EXPECT_FALSE(config.Has(c.key));
    EXPECT_FALSE(config.GetBool("B_RV_BONUS_ENABLED", true)) << "the other keys still load";
    // The good key adds no error, so the single message belongs to the refused one.
    ASSERT_EQ(capture.Errors().size(), 1u);
    const std::string error = capture.Errors()[0];
    EXPECT_NE(error.find(c.key), std::string::npos) << error;
    EXPECT_NE(error.find(std::string(c.value) + " is outside its range"), std::string::npos)
        << error;
  }
  // The ends of a range are inside it.
  Log log;
  LogCapture capture(log);
  RemoteConfig config = RemoteConfig::LoadText(
      R"({"F_CHARACTER_SPEED": 10, "F_BOSS_PUNCH_DELAY": 0.05, "I_SHOP_RV_COIN_VALUE": 0})",
      "remote.json", kRanged, log);
  // The defaults passed here differ from the values in the file, so a refused boundary value would
  // show as 1, 1.5 or 500.
  EXPECT_DOUBLE_EQ(config.GetFloat("F_CHARACTER_SPEED", 1), 10);
  EXPECT_DOUBLE_EQ(config.GetFloat("F_BOSS_PUNCH_DELAY", 1.5), 0.05);
  EXPECT_EQ(config.GetInt("I_SHOP_RV_COIN_VALUE", 500), 0);
  EXPECT_TRUE(capture.Errors().empty());
}

}  // namespace
}  // namespace engine
