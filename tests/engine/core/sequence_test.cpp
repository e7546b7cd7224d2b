/*
 * Checks how coroutine sequences started by a component advance with the frames, wait, nest, fail
 * and stop. A sequence runs up to its first wait inside StartSequence, and later parts run during
 * Step, so counts are one ahead of the frames stepped. The component records its progress in
 * fields that the tests read between frames.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/core/engine.h"

namespace {

using engine::Engine;

class Waiter : public engine::Component {
 public:
  engine::Sequence Scaled(float t) {
    co_await engine::Seconds(t);
    scaledDoneAt = GetEngine().GetTime().frameCount;
  }
  engine::Sequence Real(float t) {
    co_await engine::RealSeconds(t);
    realDoneAt = GetEngine().GetTime().frameCount;
  }
  engine::Sequence Inner() {
    steps.push_back(1);
    co_await engine::NextFrame();
    steps.push_back(2);
  }
  engine::Sequence Outer() {
    steps.push_back(0);
    // Outer resumes in the same frame in which Inner finishes, so 2 and 3 are recorded together.
    co_await Inner();
    steps.push_back(3);
    co_await engine::Until([this] { return go; });
    steps.push_back(4);
  }
  engine::Sequence Throws() {
    // Waiting first makes the exception surface during a Step, not inside StartSequence.
    co_await engine::NextFrame();
    throw std::runtime_error("boom");
  }
  engine::Sequence Forever() {
    for (;;) {
      ++ticks;
      co_await engine::NextFrame();
    }
  }
  int scaledDoneAt = -1;
  int realDoneAt = -1;
  int ticks = 0;
  bool go = false;
  std::vector<int> steps;
};

struct SequenceTest : ::testing::Test {
  // The engine must be built before w, which refers to a component inside it; the member order
  // below ensures that.
  SequenceTest() : e({.logToConsole = false}), w(e.CreateGameObject("W").AddComponent<Waiter>()) {}
  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Step(0.1f);
  }
  Engine e;
  Waiter& w;
};

// At scale 0 the scaled wait gains nothing in ten frames. It then needs 0.25 s, reached in the
// third frame at scale 1, so it ends in frame 13.
TEST_F(SequenceTest, ScaledWaitsStandStillAtTimeScaleZeroWhileRealWaitsRunOn) {
  e.GetTime().SetTimeScale(0.0f);
  w.StartSequence(w.Scaled(0.25f));
  w.StartSequence(w.Real(0.25f));
  Frames(10);
  EXPECT_EQ(w.scaledDoneAt, -1);
  EXPECT_EQ(w.realDoneAt, 3);  // 0.1 s frames: 0.3 s have passed after frame 3
  e.GetTime().SetTimeScale(1.0f);
  Frames(3);
  EXPECT_EQ(w.scaledDoneAt, 13);
}

TEST_F(SequenceTest, NestedSequencesRunInOrderAndTheFirstPartRunsAtOnce) {
  w.StartSequence(w.Outer());
  EXPECT_EQ(w.steps, (std::vector<int>{0, 1}));
  Frames(1);
  EXPECT_EQ(w.steps, (std::vector<int>{0, 1, 2, 3}));
  Frames(2);
  EXPECT_EQ(w.steps.size(), 4u);
  w.go = true;
  Frames(1);
  EXPECT_EQ(w.steps.back(), 4);
  EXPECT_EQ(e.RunningSequenceCount(), 0);
}

TEST_F(SequenceTest, StopsWithItsObjectDestroyedOrDeactivated) {
  w.StartSequence(w.Forever());
  Frames(2);
  // One tick at the start plus one for each of two frames.
  EXPECT_EQ(w.ticks, 3);
  w.Owner().SetActive(false);
  Frames(2);
  EXPECT_EQ(w.ticks, 3);
  EXPECT_EQ(e.RunningSequenceCount(), 0);
  // Reactivating does not bring the stopped sequence back, so a new one is started to test
  // destruction.
  w.Owner().SetActive(true);
  w.StartSequence(w.Forever());
  e.Destroy(w.Owner());
  Frames(2);
  EXPECT_EQ(e.RunningSequenceCount(), 0);
}

TEST_F(SequenceTest, AnExceptionIsLoggedAndEndsOnlyThatSequence) {
  engine::LogCapture capture(e.GetLog());
  w.StartSequence(w.Throws());
  w.StartSequence(w.Forever());
  Frames(2);
  EXPECT_TRUE(capture.Contains("boom"));
  // Only the endless sequence is left.
  EXPECT_EQ(e.RunningSequenceCount(), 1);
}

TEST_F(SequenceTest, StopSequenceEndsJustThatOne) {
  auto id = w.StartSequence(w.Forever());
  w.StartSequence(w.Real(10.0f));
  w.StopSequence(id);
  Frames(1);
  // The single tick came from the start itself; the sequence was stopped before any frame ran.
  EXPECT_EQ(w.ticks, 1);
  EXPECT_EQ(e.RunningSequenceCount(), 1);
}

}  // namespace
