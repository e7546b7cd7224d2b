// The HUD's coin counters climb to a new value over a fixed while, whatever
// the frame rate and the size of the gain, and show a drop at once.
#include <gtest/gtest.h>

#include "game/ui/ticking_counter.h"

namespace game {
namespace {

struct TickCase {
  int from;
  int to;
  float fps;
};

TEST(TickingCounter, ClimbsToItsTargetInTheTickTimeAtEveryFrameRate) {
  const TickCase cases[] = {
      {0, 1, 60.0f},   {0, 7, 30.0f},      {0, 7, 120.0f}, {120, 220, 60.0f},
      {0, 500, 30.0f}, {10, 5000, 120.0f}, {0, 3, 12.0f},  {0, 100000, 60.0f},
  };
  constexpr float kTickTime = 0.6f;
  for (const TickCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " at " << c.fps << " fps");
    TickingCounter counter;
    counter.Set(c.from);
    counter.target = c.to;
    const float dt = 1.0f / c.fps;
    int frames = 0;
    int previous = counter.shown;
    bool climbedEveryFrame = true;
    while (counter.shown != c.to && frames < 1000) {
      counter.Advance(dt, kTickTime);
      climbedEveryFrame = climbedEveryFrame && counter.shown > previous && counter.shown <= c.to;
      previous = counter.shown;
      ++frames;
    }
    EXPECT_EQ(counter.shown, c.to);
    EXPECT_TRUE(climbedEveryFrame) << "never overshoots, never stalls";
    const int gap = c.to - c.from;
    // A small gain shows one step a frame; a large one takes the tick time.
    if (gap >= kTickTime * c.fps) {
      EXPECT_LE(frames, static_cast<int>(kTickTime * c.fps) + 2);
      EXPECT_GE(frames, static_cast<int>(kTickTime * c.fps) - 2) << "it is seen climbing";
    } else {
      EXPECT_EQ(frames, gap);
    }
  }
}

TEST(TickingCounter, ADropShowsAtOnceAndAZeroTickTimeJumps) {
  TickingCounter counter;
  counter.Set(300);
  counter.target = 120;
  EXPECT_TRUE(counter.Advance(1.0f / 60.0f, 0.6f));
  EXPECT_EQ(counter.shown, 120);
  EXPECT_FALSE(counter.Advance(1.0f / 60.0f, 0.6f)) << "nothing left to show";

  counter.target = 900;
  EXPECT_TRUE(counter.Advance(1.0f / 60.0f, 0.0f));
  EXPECT_EQ(counter.shown, 900);
}

}  // namespace
}  // namespace game
