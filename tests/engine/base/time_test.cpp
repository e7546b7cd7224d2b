/*
 * Checks the conversion between calendar fields and seconds, the parsing of date text, and the
 * engine clock's time scale and replaceable source of the current time. The date tests work on
 * plain values, while the clock tests each build their own clock.
 */
#include "engine/base/time.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

TEST(LocalDateTime, SecondsRoundTrip) {
  const engine::LocalDateTime cases[] = {{1970, 1, 1, 0, 0, 0},
                                         {2000, 2, 29, 23, 59, 59},
                                         {2026, 12, 23, 1, 2, 3},
                                         {1969, 12, 31, 12, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(engine::LocalDateTime::FromSeconds(c.ToSeconds()), c);
  // 2026 is not a leap year, so these midnights are one day apart; a stray leap day would give
  // 172800.
  EXPECT_EQ((engine::LocalDateTime{2026, 3, 1, 0, 0, 0}.ToSeconds() -
             engine::LocalDateTime{2026, 2, 28, 0, 0, 0}.ToSeconds()),
            86400);
}

TEST(Time, NegativeOrNaNTimeScaleReadsAsZero) {
  engine::Time t;
  t.SetTimeScale(-2.0f);
  EXPECT_EQ(t.TimeScale(), 0.0f);
  // NaN fails every ordered comparison, so a bare check for values below zero would not catch it.
  t.SetTimeScale(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(t.TimeScale(), 0.0f);
  t.SetTimeScale(0.25f);
  EXPECT_EQ(t.TimeScale(), 0.25f);
}

TEST(Time, NowSourceCanBeReplaced) {
  engine::Time t;
  t.SetNowSource([] { return engine::LocalDateTime{2030, 5, 6, 7, 8, 9}; });
  EXPECT_EQ(t.Now().year, 2030);
}

}  // namespace

namespace {

TEST(LocalDateTime, ParsesTheCommandLineForm) {
  struct Case {
    const char* text;
    std::optional<engine::LocalDateTime> expected;
  };
  // The signed hour and the closing phrase both have the full 19 characters, so a length check
  // alone cannot reject them.
  const Case cases[] = {
      {"2026-12-26 04:35:00", engine::LocalDateTime{2026, 12, 26, 4, 35, 0}},
      {"2024-02-29T23:59:59", engine::LocalDateTime{2024, 2, 29, 23, 59, 59}},
      {"2025-02-29 00:00:00", std::nullopt},  // not a leap year
      {"2026-04-31 12:00:00", std::nullopt},  // April has 30 days
      {"2026-13-01 12:00:00", std::nullopt},
      {"2026-01-01 24:00:00", std::nullopt},
      {"2026-01-01 12:60:00", std::nullopt},
      {"2026-01-01 12:00", std::nullopt},
      {"2026-01-01 +2:00:00", std::nullopt},
      {"", std::nullopt},
      {"yesterday at noon!!", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::ParseLocalDateTime(c.text), c.expected) << c.text;
}

}  // namespace
