// The unlock progress bar: where it starts and ends over (previous, next,
// progress), and what it shows.
#include <cmath>

#include <gtest/gtest.h>

#include "game/meta/rare_character_unlock_ui.h"

namespace game {
namespace {

TEST(UnlockFillTest, StartAndTargetOverTheInterval) {
  struct Case {
    int previous, next, progress;
    float start, target;
    const char* startText;
    const char* endText;
  };
  const Case cases[] = {
      {5, 9, 7, 0.25f, 0.5f, "25%", "50%"},    // the usual middle of an interval
      {0, 1, 1, 0.0f, 1.0f, "0%", "100%"},     // an interval of one level fills at once
      {0, 3, 1, 0.0f, 1.0f / 3, "0%", "33%"},  // the first level of an interval
      {0, 4, 8, 1.75f, 1.0f, "100%", "100%"},  // far past the unlock: capped, never "175%"
      {4, 8, 4, -0.25f, 0.0f, "0%", "0%"},     // behind the start: never "-25%"
      {3, 3, 3, 1.0f, 1.0f, "100%", "100%"},   // no levels in the interval: full, no NaN
      {5, 2, 3, 1.0f, 1.0f, "100%", "100%"},   // next before previous: full, no NaN
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.previous << ".." << c.next << " at " << c.progress);
    const UnlockFill fill = ComputeUnlockFill(c.previous, c.next, c.progress);
    EXPECT_NEAR(fill.start, c.start, 1e-5f);
    EXPECT_NEAR(fill.target, c.target, 1e-5f);
    EXPECT_EQ(UnlockPercentText(UnlockFillAt(fill, 0.0f, 1.0f)), c.startText);
    EXPECT_EQ(UnlockPercentText(UnlockFillAt(fill, 1.0f, 1.0f)), c.endText);
    for (float t : {0.0f, 0.3f, 1.0f, 5.0f}) {
      const float shown = ShownUnlockFill(UnlockFillAt(fill, t, 1.0f));
      EXPECT_GE(shown, 0.0f);
      EXPECT_LE(shown, 1.0f);
    }
  }
}

TEST(UnlockFillTest, AFillTimeOfZeroOrLessFillsAtOnce) {
  const UnlockFill fill = ComputeUnlockFill(5, 9, 7);
  for (float time : {0.0f, -1.0f}) {
    EXPECT_FLOAT_EQ(UnlockFillAt(fill, 0.0f, time), 0.5f);
    EXPECT_FALSE(std::isnan(UnlockFillAt(fill, 0.0f, time)));
  }
  EXPECT_FLOAT_EQ(UnlockFillAt(fill, 0.5f, 1.0f), 0.375f);
  EXPECT_FLOAT_EQ(ShownUnlockFill(std::nanf("")), 0.0f);
}

TEST(UnlockFillTest, PercentRoundsHalvesToEven) {
  EXPECT_EQ(UnlockPercentText(0.125f), "12%");
  EXPECT_EQ(UnlockPercentText(0.375f), "38%");
}

}  // namespace
}  // namespace game
