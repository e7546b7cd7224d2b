/*
 * Loads small JSON texts of typed settings and checks what the getters return and what reaches the
 * log. A rejected entry, or a whole rejected file, leaves the caller's default in force and costs
 * one error. The fixture ties a capture to a log: Load parses a text against the known keys, a
 * test reads values back through the getters, then inspects the captured errors. Errors from loads
 * and from lookups pile up in the same capture, so a test that runs through several cases clears
 * it before each one.
 */
#include "engine/services/remote_config.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

// The keys the fixture registers, each with the kind its value is checked against. A key outside
// this list is reported as unknown and ignored, so a test that needs another key must add it here
// or pass its own list to the loader.
const std::vector<RemoteKey> kKnown = {
    {"B_ISLAND_UNLOCKS_ENABLED", RemoteValueKind::Bool},
    {"I_SHOP_RV_COIN_VALUE", RemoteValueKind::Int},
    {"I_BOSS_KICK_FORCE_Y", RemoteValueKind::Int},
    {"F_BOSS_PUNCH_DELAY", RemoteValueKind::Float},
    {"F_CHARACTER_SPEED", RemoteValueKind::Float},
};

class RemoteConfigTest : public ::testing::Test {
 protected:
  RemoteConfigTest() : capture(log) {}

  // The source name passed here is the one the error messages carry, which is why the tests look
  // for remote.json in them.
  RemoteConfig Load(std::string_view text) {
    return RemoteConfig::LoadText(text, "remote.json", kKnown, log);
  }
  // The fragments must all occur in the same single error, in any order. A failed ASSERT returns
  // from this helper only: it protects the index into the error list, but the calling test carries
  // on.
  void ExpectOneErrorMentioning(std::initializer_list<std::string_view> fragments) {
    ASSERT_EQ(capture.Errors().size(), 1u);
    const std::string error = capture.Errors()[0];
    for (auto fragment : fragments) {
      EXPECT_NE(error.find(fragment), std::string::npos) << error << "\nlacks: " << fragment;
    }
  }

  // Declared before the capture, which is constructed from it and so must be destroyed first.
  Log log;
  LogCapture capture;
};

TEST_F(RemoteConfigTest, CleanFileLoadsEveryKind) {
  auto config = Load(R"({"B_ISLAND_UNLOCKS_ENABLED": false, "I_SHOP_RV_COIN_VALUE": 750,
                        "I_BOSS_KICK_FORCE_Y": 8589934597, "F_BOSS_PUNCH_DELAY": 0.25,
                        "F_CHARACTER_SPEED": 2})");
  EXPECT_TRUE(capture.Errors().empty());
  EXPECT_EQ(config.ErrorCount(), 0);
  EXPECT_FALSE(config.GetBool("B_ISLAND_UNLOCKS_ENABLED", true));
  EXPECT_EQ(config.GetInt("I_SHOP_RV_COIN_VALUE", 500), 750);
  // 8589934597 is 2^33 + 5, so a value cut to 32 bits would read as 5.
  EXPECT_EQ(config.GetInt("I_BOSS_KICK_FORCE_Y", 75), 8589934597LL);  // 64 bits kept
  EXPECT_DOUBLE_EQ(config.GetFloat("F_BOSS_PUNCH_DELAY", 1.5), 0.25);
  EXPECT_DOUBLE_EQ(config.GetFloat("F_CHARACTER_SPEED", 1.0), 2.0);  // an integer is a number
}

TEST_F(RemoteConfigTest, MissingKeysAndNoFileGiveDefaults) {
  // An object without entries is a valid file: nothing is missing as far as the log is concerned,
  // and each getter falls back to its argument.
  auto config = Load("{}");
  EXPECT_TRUE(config.GetBool("B_ISLAND_UNLOCKS_ENABLED", true));
  EXPECT_EQ(config.GetInt("I_SHOP_RV_COIN_VALUE", 500), 500);
  EXPECT_DOUBLE_EQ(config.GetFloat("F_BOSS_PUNCH_DELAY", 1.5), 1.5);

  // A config that was never loaded answers lookups in the same way, with an empty source and no
  // error.
  RemoteConfig none;
  EXPECT_EQ(none.GetInt("I_SHOP_RV_COIN_VALUE", 500), 500);
  EXPECT_TRUE(none.Source().empty());
  EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(RemoteConfigTest, MalformedFileKeepsEveryDefaultWithOneError) {
  struct Case {
    const char* name;
    const char* text;
    const char* fragment;
  };
  // The line break in the first text puts the misspelt literal on the second line, so the message
  // must locate the fault and not merely report it.
  const Case cases[] = {
      {"syntax error", "{\"I_SHOP_RV_COIN_VALUE\": 750,\n \"B_ISLAND_UNLOCKS_ENABLED\": tru }",
       "line 2"},
      {"empty file", "", "not valid JSON"},
      {"truncated", "{\"I_SHOP_RV_COIN_VALUE\": 7", "not valid JSON"},
      {"array at the top", "[1, 2, 3]", "expected an object of key to value, found an array"},
      {"number at the top", "42", "found the integer 42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    capture.Clear();
    auto config = Load(c.text);
    ExpectOneErrorMentioning({"remote-config: remote.json:", c.fragment, "keeps its default"});
    // Two of the texts hold a complete or partial value for this key ahead of the fault. Reading
    // 500 shows that nothing parsed before the failure is kept.
    EXPECT_EQ(config.GetInt("I_SHOP_RV_COIN_VALUE", 500), 500);
    EXPECT_TRUE(config.Keys().empty());
  }
}

TEST_F(RemoteConfigTest, BadEntryKeepsItsDefaultAndTheOthersLoad) {
  struct Case {
    const char* name;
    const char* entry;  // one bad entry beside a good one
    const char* key;
    const char* fragment;
  };
  // Quoted values are not converted, even when their text looks right. The oversized integer is
  // 2^64 - 1, which fits an unsigned 64-bit number but not a signed one.
  const Case cases[] = {
      {"unknown key", R"("I_NOT_A_VARIABLE": 3)", "I_NOT_A_VARIABLE", "unknown key; ignored"},
      {"string for a boolean", R"("B_ISLAND_UNLOCKS_ENABLED": "false")", "B_ISLAND_UNLOCKS_ENABLED",
       "expected a boolean, found the string \"false\""},
      {"integer for a boolean", R"("B_ISLAND_UNLOCKS_ENABLED": 0)", "B_ISLAND_UNLOCKS_ENABLED",
       "expected a boolean, found the integer 0"},
      {"fraction for an integer", R"("I_BOSS_KICK_FORCE_Y": 7.5)", "I_BOSS_KICK_FORCE_Y",
       "expected an integer, found the number 7.5"},
      {"string for an integer", R"("I_BOSS_KICK_FORCE_Y": "75")", "I_BOSS_KICK_FORCE_Y",
       "expected an integer, found the string \"75\""},
      {"integer beyond 64 bits", R"("I_BOSS_KICK_FORCE_Y": 18446744073709551615)",
       "I_BOSS_KICK_FORCE_Y", "does not fit 64 bits"},
      {"null for a number", R"("F_BOSS_PUNCH_DELAY": null)", "F_BOSS_PUNCH_DELAY",
       "expected a number, found null"},
      {"object for a number", R"("F_BOSS_PUNCH_DELAY": {"v": 1})", "F_BOSS_PUNCH_DELAY",
       "expected a number, found an object"},
      {"boolean for a number", R"("F_BOSS_PUNCH_DELAY": true)", "F_BOSS_PUNCH_DELAY",
       "expected a number, found the boolean true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    capture.Clear();
    // The bad entry comes first and the good one second, so the value 900 is reached only if
    // loading goes on after the rejection.
    auto config = Load(std::string("{") + c.entry + R"(, "I_SHOP_RV_COIN_VALUE": 900})");
    ExpectOneErrorMentioning({"remote.json", std::string("\"") + c.key + "\"", c.fragment});
    EXPECT_FALSE(config.Has(c.key));
    EXPECT_TRUE(config.GetBool("B_ISLAND_UNLOCKS_ENABLED", true));
    EXPECT_EQ(config.GetInt("I_BOSS_KICK_FORCE_Y", 75), 75);
    EXPECT_DOUBLE_EQ(config.GetFloat("F_BOSS_PUNCH_DELAY", 1.5), 1.5);
    EXPECT_EQ(config.GetInt("I_SHOP_RV_COIN_VALUE", 500), 900) << "the good entry still loads";
  }
}

TEST_F(RemoteConfigTest, IntegralNumberReadsAsInteger) {
  // Both values are written as floating-point numbers but are whole, so they pass as integers,
  // unlike the 7.5 refused above.
  auto config = Load(R"({"I_SHOP_RV_COIN_VALUE": 40.0, "I_BOSS_KICK_FORCE_Y": 1e3})");
  EXPECT_TRUE(capture.Errors().empty());
  EXPECT_EQ(config.GetInt("I_SHOP_RV_COIN_VALUE", 0), 40);
  EXPECT_EQ(config.GetInt("I_BOSS_KICK_FORCE_Y", 0), 1000);
}

TEST_F(RemoteConfigTest, DuplicateKeyUsesTheLastValueAndSaysSo) {
  // An error here does not mean the entry was dropped: the load reports the repeat and still keeps
  // the later value, 2.
  auto config = Load(R"({"I_SHOP_RV_COIN_VALUE": 1, "I_SHOP_RV_COIN_VALUE": 2})");
  ExpectOneErrorMentioning({"\"I_SHOP_RV_COIN_VALUE\"", "more than once"});
  EXPECT_EQ(config.GetInt("I_SHOP_RV_COIN_VALUE", 0), 2);
}

TEST_F(RemoteConfigTest, WithoutRegisteredKeysThePrefixDecidesTheKind) {
  // With an empty key list no key counts as unknown. B_, I_ and F_ fix the expected kind, so the 4
  // under F_RATE reads as 4.0 and the text under I_BAD is refused. A key without such a prefix may
  // hold a boolean or a number, so PLAIN stays and ODD goes.
  auto config = RemoteConfig::LoadText(
      R"({"B_FLAG": true, "I_COUNT": 3, "F_RATE": 4, "I_BAD": "x", "PLAIN": 2.5, "ODD": "text"})",
      "remote.json", {}, log);
  EXPECT_TRUE(config.GetBool("B_FLAG", false));
  EXPECT_EQ(config.GetInt("I_COUNT", 0), 3);
  EXPECT_DOUBLE_EQ(config.GetFloat("F_RATE", 0), 4.0);
  EXPECT_DOUBLE_EQ(config.GetFloat("PLAIN", 0), 2.5);
  EXPECT_FALSE(config.Has("I_BAD"));
  EXPECT_FALSE(config.Has("ODD"));
  ASSERT_EQ(capture.Errors().size(), 2u);
  EXPECT_NE(capture.Errors()[0].find("\"I_BAD\": expected an integer"), std::string::npos);
  EXPECT_NE(capture.Errors()[1].find("\"ODD\": expected a boolean or a number"), std::string::npos);
}

TEST_F(RemoteConfigTest, LookupOfTheWrongKindReturnsTheDefault) {
  auto config = Load(R"({"B_ISLAND_UNLOCKS_ENABLED": false, "I_SHOP_RV_COIN_VALUE": 750})");
  // The load itself was clean. This error comes from the lookup, which finds a stored value of
  // another kind.
  EXPECT_EQ(config.GetInt("B_ISLAND_UNLOCKS_ENABLED", 9), 9);
  ExpectOneErrorMentioning(
      {"remote.json", "\"B_ISLAND_UNLOCKS_ENABLED\" holds a boolean, looked up as an integer"});
  capture.Clear();
  EXPECT_TRUE(config.GetBool("I_SHOP_RV_COIN_VALUE", true));
  EXPECT_DOUBLE_EQ(config.GetFloat("I_SHOP_RV_COIN_VALUE", 0), 750.0);
  // The one error belongs to the boolean lookup. Reading the stored integer as a float widens 750
  // to 750.0 and is no mismatch.
  EXPECT_EQ(capture.Errors().size(), 1u);
}

TEST_F(RemoteConfigTest, LoadFileNamesTheFile) {
  // The process id keeps test processes running side by side out of each other's directory.
  const auto dir =
      std::filesystem::temp_directory_path() / ("chompion-remote-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "remote.json").string();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the load reads the file.
  std::ofstream(path) << R"({"I_SHOP_RV_COIN_VALUE": 5, "F_BOSS_PUNCH_DELAY": "slow"})";

  auto config = RemoteConfig::LoadFile(path, kKnown, log);
  EXPECT_EQ(config.Source(), path);
  EXPECT_EQ(config.GetInt("I_SHOP_RV_COIN_VALUE", 500), 5);
  ExpectOneErrorMentioning({path, "\"F_BOSS_PUNCH_DELAY\""});

  capture.Clear();
  const std::string missing = (dir / "missing.json").string();
  // An unreadable file still yields a usable config, with one error and the defaults.
  auto none = RemoteConfig::LoadFile(missing, kKnown, log);
  ExpectOneErrorMentioning({missing, "cannot read the file", "keeps its default"});
  EXPECT_EQ(none.GetInt("I_SHOP_RV_COIN_VALUE", 500), 500);
  // Failed checks above do not return from the test body, so the directory is removed after them
  // too.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
