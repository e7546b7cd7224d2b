/*
 * Pins down what callers may rely on from the seeded generator: recorded draws, restart on
 * reseeding, bounds and spread. Each test seeds its own generators, so no state passes between
 * tests. Within a test the order of draws counts, since a result depends on the draws before it.
 */
#include "engine/base/random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The draws for fixed seeds are part of the game's contract: level layouts
// follow from them. If these numbers change, every generated level changes.
struct SeedCase {
  int seed;
  int ints[4];  // Range(0, 1000), in order
  float then;   // then Range(0, 10)
};

TEST(Random, FixedSeedsGiveTheRecordedDraws) {
  const SeedCase cases[] = {
      {0, {40, 592, 750, 942}, 5.21979856f},     {1, {939, 691, 969, 649}, 3.04707384f},
      {42, {442, 236, 953, 147}, 2.65257812f},   {-7, {954, 430, 281, 703}, 1.8602128f},
      {1234, {264, 799, 244, 732}, 3.90439391f},
  };
  for (const auto& c : cases) {
    engine::Random r;
    r.InitState(c.seed);
    for (int expected : c.ints) EXPECT_EQ(r.Range(0, 1000), expected) << "seed " << c.seed;
    // The recorded float belongs to the state left by the four integer draws, so this must stay
    // the fifth draw.
    EXPECT_FLOAT_EQ(r.Range(0.0f, 10.0f), c.then) << "seed " << c.seed;
  }
}

TEST(Random, ReseedingRestartsTheSequence) {
  engine::Random r(5);
  int a = r.Range(0, 1 << 30);
  r.Range(0, 10);
  r.InitState(5);
  EXPECT_EQ(r.Range(0, 1 << 30), a);
}

TEST(Random, RangesStayInBounds) {
  engine::Random r(7);
  for (int i = 0; i < 10000; ++i) {
    // Integer ranges exclude the upper bound, giving -3 to 3 here; the float calls may return
    // theirs.
    int v = r.Range(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    float f = r.Range(2.0f, 3.0f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 3.0f);
    float u = r.Value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
}

TEST(Random, EmptyRangesReturnTheMinimum) {
  engine::Random r(1);
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 2), 5);
  EXPECT_EQ(r.Range(3.0f, 1.0f), 3.0f);
}

TEST(Random, IntRangeCoversEveryValue) {
  engine::Random r(99);
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(r.Range(0, 6));
  EXPECT_EQ(seen.size(), 6u);
}

TEST(Random, DifferentSeedsDiffer) {
  engine::Random a(1), b(2);
  int same = 0;
  // Counts matches at the same position; a single chance match is tolerated.
  for (int i = 0; i < 32; ++i) same += a.Range(0, 1 << 30) == b.Range(0, 1 << 30);
  EXPECT_LT(same, 2);
}

}  // namespace
