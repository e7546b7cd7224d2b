#include "engine/base/time.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(LocalDateTime, SecondsRoundTrip) {
  const engine::LocalDateTime cases[] = {{1970, 1, 1, 0, 0, 0},
                                         {2000, 2, 29, 23, 59, 59},
                                         {2026, 12, 23, 1, 2, 3},
                                         {1969, 12, 31, 12, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(engine::LocalDateTime::FromSeconds(c.ToSeconds()), c);
  EXPECT_EQ((engine::LocalDateTime{2026, 3, 1, 0, 0, 0}.ToSeconds() -
             engine::LocalDateTime{2026, 2, 28, 0, 0, 0}.ToSeconds()),
            86400);
}

TEST(Time, NegativeOrNaNTimeScaleReadsAsZero) {
  engine::Time t;
  t.SetTimeScale(-2.0f);
  EXPECT_EQ(t.TimeScale(), 0.0f);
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
