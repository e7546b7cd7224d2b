// What the debug menu makes of typed entries and of a screenshot's name.
#include "game/devtools/debug_entry.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "game/devtools/screen_shotter.h"

namespace game {
namespace {

// An entry counts only when the whole text is an integer of at least 1, so "12abc" gives -1 rather
// than 12, while spaces around the digits and a leading plus are accepted.
TEST(DebugEntry, LevelEntryReadsAsThePlatformIntegerParse) {
  struct Case {
    const char* text;
    int level;  // -1: no level, the entry is cleared
  } cases[] = {
      {"0", -1},           {"-3", -1},
      {"abc", -1},         {"", -1},
      {"12abc", -1},       {"1.5", -1},
      {"+", -1},           {" 7", 7},
      {"7 ", 7},           {"+7", 7},
      {"25", 25},          {"2147483647", 2147483647},
      {"2147483648", -1},  // beyond a 32-bit integer
      {"-2147483648", -1}, {"99999999999999999999", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseLevelEntry(c.text), c.level) << '"' << c.text << '"';
}

// The parse beneath the level entry has no lower limit of its own: the smallest int comes back as
// a value here, yet the same text gives -1 as a level. Failure is nullopt, which keeps it apart
// from a typed 0.
TEST(DebugEntry, PlatformIntegerParseKeepsTheWholeRange) {
  EXPECT_EQ(ParsePlatformInt("-2147483648"), std::numeric_limits<int>::min());
  EXPECT_EQ(ParsePlatformInt(" -0 "), 0);
  EXPECT_EQ(ParsePlatformInt("--1"), std::nullopt);
  EXPECT_EQ(ParsePlatformInt("1 2"), std::nullopt);
}

// Clamping needs a parsed integer first: "300" fits an int and becomes "255", but "99999999999"
// does not fit and falls to "0" like any unreadable text. An entry already in range keeps its
// spelling, so " 9" stays " 9".
TEST(DebugEntry, ColourChannelsAreClampedIntoAByte) {
  struct Case {
    const char* text;
    const char* validated;
    int value;
  } cases[] = {
      {"300", "255", 255}, {"256", "255", 255}, {"255", "255", 255},     {"-1", "0", 0},
      {"x", "0", 0},       {"", "0", 0},        {"0", "0", 0},           {"7", "7", 7},
      {" 9", " 9", 9},     {"12abc", "0", 0},   {"99999999999", "0", 0},
  };
  for (const Case& c : cases) {
    const std::string validated = ValidateColorChannel(c.text);
    EXPECT_EQ(validated, c.validated) << '"' << c.text << '"';
    // Reads the validated text, not the typed one, so this also checks that the first function's
    // output is readable by the second.
    EXPECT_EQ(ColorChannelValue(validated), c.value) << '"' << c.text << '"';
  }
}

// "1e39" is refused because it exceeds the largest float, about 3.4e38, and "-0" because it equals
// zero.
TEST(DebugEntry, FoodScaleIsAFiniteNumberAboveZero) {
  struct Case {
    const char* text;
    std::optional<float> scale;
  } cases[] = {
      {"1.5", 1.5f},          {" 2 ", 2.0f},
      {"0.25", 0.25f},        {"0", std::nullopt},
      {"-1", std::nullopt},   {"-0", std::nullopt},
      {"nan", std::nullopt},  {"NaN", std::nullopt},
      {"inf", std::nullopt},  {"-infinity", std::nullopt},
      {"1e39", std::nullopt}, {"abc", std::nullopt},
      {"1.5x", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFoodScale(c.text), c.scale) << '"' << c.text << '"';
}

// Separators go before double dots: "./." first becomes "..", which is then removed too. Single
// dots stay, as in "v1.2".
TEST(ScreenshotName, StaysOneFileNameInTheDataFolder) {
  struct Case {
    const char* shotName;
    int take;
    const char* file;
  } cases[] = {
      {"menu", 0, "Screenshoot_menu_0.png"},
      {"menu", 1, "Screenshoot_menu_1.png"},
      {"", 3, "Screenshoot__3.png"},
      {"/etc/passwd", 0, "Screenshoot_etcpasswd_0.png"},
      {"../../home", 2, "Screenshoot_home_2.png"},
      {"..\\..\\x", 0, "Screenshoot_x_0.png"},
      {"./.", 0, "Screenshoot__0.png"},  // the dots meet once the separator is gone
      {"a\nb", 0, "Screenshoot_ab_0.png"},
      {"boss v1.2", 5, "Screenshoot_boss v1.2_5.png"},
  };
  for (const Case& c : cases) {
    const std::string file = ScreenshotFileName(c.shotName, c.take);
    EXPECT_EQ(file, c.file) << '"' << c.shotName << '"';
    EXPECT_EQ(file.find('/'), std::string::npos);
    EXPECT_EQ(file.find(".."), std::string::npos);
  }
}

}  // namespace
}  // namespace game
