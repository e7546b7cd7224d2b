#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "engine/base/time.h"
#include "game/ui/offline_earnings_ui.h"

namespace {

// Only the minutes past the whole hour count; a clock set back (even by a
// second) counts nothing, whatever the smallest absence the settings ask for.
TEST(OfflineMinutes, CountsTheMinutesPastTheHour) {
  const engine::LocalDateTime now{2026, 3, 1, 0, 20, 0};
  auto before = [&](std::int64_t seconds) {
    return std::optional(engine::LocalDateTime::FromSeconds(now.ToSeconds() - seconds));
  };
  struct Case {
    const char* name;
    std::optional<engine::LocalDateTime> quit;
    std::optional<int> minutes;
  };
  const Case cases[] = {
      {"never quit", std::nullopt, std::nullopt},
      {"just now", before(0), 0},
      {"59 s", before(59), 0},
      {"0:59", before(59 * 60 + 59), 59},
      {"1:00", before(3600), 0},
      {"2 days 0:37 over a month's end", before(2 * 86400 + 37 * 60), 37},
      {"a second ahead", before(-1), std::nullopt},
      {"1:50 ahead", before(-(110 * 60)), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(game::OfflineMinutes(c.quit, now), c.minutes) << c.name;
}

}  // namespace
