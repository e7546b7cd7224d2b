#pragma once
// ReviewService: the local stand-in for the app store's in-app review
// service. Two asynchronous operations, each ending with an error code
// (ReviewError::None when it went well):
//
//   request review information -> the information, or an error
//   launch the review flow with that information -> an error code
//
// What the next answers are is set up front (ReviewServiceDef::outcome, the
// command line's --review), so a run or a test can take the path it needs.
// Answers come from Advance, never inside the call that asked, the way a
// real service calls back later.
//
//   engine::ReviewService reviews({}, log);
//   reviews.RequestReviewInfo([](engine::ReviewInfoResult r) { ... });
//   reviews.Advance(1.0f / 60.0f);
//
// Every log line starts with "review:".
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"

namespace engine {

// The service's error codes. A code outside the list keeps its number.
enum class ReviewError : int {
  None = 0,
  NetworkError = 1,
  ServiceUnavailable = 2,
  InvalidRequest = 3,
  InternalError = 4,
};
// "None", "NetworkError", ...; "Error<N>" for a number outside the list.
std::string ReviewErrorName(ReviewError error);

// How the next review requests end.
struct ReviewOutcome {
  enum class Step { Success, InfoError, LaunchError };
  Step step = Step::Success;
  ReviewError error = ReviewError::None;  // for InfoError and LaunchError
  bool operator==(const ReviewOutcome&) const = default;
};
// "success", "info-error:N" or "launch-error:N" (N a non-zero error number);
// nothing for any other text.
std::optional<ReviewOutcome> ParseReviewOutcome(std::string_view text);

struct ReviewServiceDef {
  ReviewOutcome outcome;
  // Service time each operation takes before it answers.
  float answerSeconds = 0.5f;
};

// What the service hands back for a launch; opaque to the game.
struct ReviewInfo {
  int id = 0;
};

struct ReviewInfoResult {
  ReviewError error = ReviewError::None;
  std::optional<ReviewInfo> info;  // set when error is None
};

class ReviewService {
 public:
  ReviewService(ReviewServiceDef def, Log& log);

  void RequestReviewInfo(std::function<void(ReviewInfoResult)> done);
  void LaunchReviewFlow(const ReviewInfo& info, std::function<void(ReviewError)> done);

  // Moves the service clock on and delivers the answers that are due.
  void Advance(float realSeconds);

  // How many times each operation was asked for (tests, tools).
  int InfoRequestCount() const { return infoRequests_; }
  int LaunchCount() const { return launches_; }
  const ReviewServiceDef& Def() const { return def_; }

 private:
  struct Pending {
    double due = 0.0;
    std::function<void()> answer;
  };

  ReviewServiceDef def_;
  Log& log_;
  double now_ = 0.0;
  int nextInfoId_ = 1;
  int infoRequests_ = 0;
  int launches_ = 0;
  std::vector<Pending> pending_;
};

}  // namespace engine
