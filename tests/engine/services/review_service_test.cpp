/*
 * Exercises the parsing of a review outcome from text, the names of error codes, and the two-step
 * flow in which a successful info request supplies what the launch needs. The flow test moves time
 * by hand with Advance and reads, between the calls, what the callbacks have stored.
 */
#include "engine/services/review_service.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/base/log.h"

namespace {

using engine::ReviewError;
using engine::ReviewOutcome;
using Step = engine::ReviewOutcome::Step;

TEST(ReviewService, ParsesTheOutcomeOption) {
  struct Case {
    const char* text;
    std::optional<ReviewOutcome> expected;
  };
  // The whole text has to match, case included, and a rejected text gives nothing instead of
  // falling back to success. A code needs no named enum value, so -7 is accepted, while
  // 99999999999 exceeds 32 bits and is refused.
  const Case cases[] = {
      {"success", ReviewOutcome{}},
      {"info-error:2", ReviewOutcome{Step::InfoError, ReviewError::ServiceUnavailable}},
      {"launch-error:4", ReviewOutcome{Step::LaunchError, ReviewError::InternalError}},
      {"launch-error:-7", ReviewOutcome{Step::LaunchError, static_cast<ReviewError>(-7)}},
      {"info-error:0", std::nullopt},  // 0 is no error at all
      {"info-error:", std::nullopt},
      {"info-error:2x", std::nullopt},
      {"launch-error:99999999999", std::nullopt},
      {"Success", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::ParseReviewOutcome(c.text), c.expected) << c.text;
}

TEST(ReviewService, NamesErrorCodesAndKeepsUnknownNumbers) {
  EXPECT_EQ(engine::ReviewErrorName(ReviewError::NetworkError), "NetworkError");
  EXPECT_EQ(engine::ReviewErrorName(static_cast<ReviewError>(42)), "Error42");
}

// Each answer comes on a later Advance, never inside the call, and the
// outcome decides which of the two operations fails.
TEST(ReviewService, AnswersLaterWithTheSetOutcome) {
  struct Case {
    ReviewOutcome outcome;
    ReviewError infoError;
    std::optional<ReviewError> launchError;  // nothing: no launch happens
  };
  const Case cases[] = {
      {ReviewOutcome{}, ReviewError::None, ReviewError::None},
      {ReviewOutcome{Step::InfoError, ReviewError::NetworkError}, ReviewError::NetworkError,
       std::nullopt},
      {ReviewOutcome{Step::LaunchError, ReviewError::InvalidRequest}, ReviewError::None,
       ReviewError::InvalidRequest},
  };
  for (const Case& c : cases) {
    // A fresh service for each case, so no pending answer carries over.
    engine::Log log;
    engine::ReviewService reviews({.outcome = c.outcome, .answerSeconds = 0.5f}, log);
    std::optional<engine::ReviewInfoResult> info;
    std::optional<ReviewError> launched;
    reviews.RequestReviewInfo([&](engine::ReviewInfoResult r) {
      info = r;
      // Without info there is nothing to launch with, so launched stays empty, as the InfoError
      // case expects.
      if (r.info) reviews.LaunchReviewFlow(*r.info, [&](ReviewError e) { launched = e; });
    });
    EXPECT_FALSE(info);
    reviews.Advance(0.25f);
    EXPECT_FALSE(info);
    // 0.25 + 0.25 is exactly 0.5 in binary floating point, so this call just reaches the delay.
    reviews.Advance(0.25f);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->error, c.infoError);
    EXPECT_EQ(info->info.has_value(), c.infoError == ReviewError::None);
    EXPECT_FALSE(launched);  // asked for inside an answer: answered on a later call
    // The launch waits its own 0.5 seconds, counted from the info answer.
    reviews.Advance(0.5f);
    EXPECT_EQ(launched, c.launchError);
  }
}

}  // namespace
