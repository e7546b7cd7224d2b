/*
 * Simulates a service that answers later, using a clock that moves only in Advance. Each request
 * decides its answer at once from the configured outcome, then queues it with a due time. Advance
 * takes the due answers off the queue and runs them, so a callback never runs inside the request
 * that created it.
 */
#include "engine/services/review_service.h"

#include <charconv>
#include <cmath>
#include <utility>

#include <fmt/format.h>

namespace engine {

std::string ReviewErrorName(ReviewError error) {
  switch (error) {
    case ReviewError::None:
      return "None";
    case ReviewError::NetworkError:
      return "NetworkError";
    case ReviewError::ServiceUnavailable:
      return "ServiceUnavailable";
    case ReviewError::InvalidRequest:
      return "InvalidRequest";
    case ReviewError::InternalError:
      return "InternalError";
  }
  // Codes outside the enum can occur because ParseReviewOutcome casts any non-zero number, so 42
  // gives "Error42".
  return fmt::format("Error{}", static_cast<int>(error));
}

std::optional<ReviewOutcome> ParseReviewOutcome(std::string_view text) {
  if (text == "success") return ReviewOutcome{};
  // Accepts the text only if the whole rest is one int: "info-error:2" gives ServiceUnavailable,
  // while "info-error:2x", "info-error:" and a number too big for int give nothing. Zero is
  // refused because it means no error.
  auto withCode = [&](std::string_view prefix,
                      ReviewOutcome::Step step) -> std::optional<ReviewOutcome> {
    if (!text.starts_with(prefix)) return std::nullopt;
    const std::string_view number = text.substr(prefix.size());
    int code = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), code);
    if (number.empty() || ec != std::errc() || end != number.data() + number.size() || code == 0)
      return std::nullopt;
    return ReviewOutcome{step, static_cast<ReviewError>(code)};
  };
  if (auto outcome = withCode("info-error:", ReviewOutcome::Step::InfoError)) return outcome;
  return withCode("launch-error:", ReviewOutcome::Step::LaunchError);
}

ReviewService::ReviewService(ReviewServiceDef def, Log& log) : def_(def), log_(log) {
  // The negated test also catches NaN, which would give a due time that no clock value ever
  // reaches.
  if (!(def_.answerSeconds >= 0.0f)) def_.answerSeconds = 0.0f;
}

void ReviewService::RequestReviewInfo(std::function<void(ReviewInfoResult)> done) {
  ++infoRequests_;
  ReviewInfoResult result;
  if (def_.outcome.step == ReviewOutcome::Step::InfoError) {
    result.error = def_.outcome.error;
  } else {
    result.info = ReviewInfo{nextInfoId_++};
  }
  log_.Infof("review: review information requested");
  // The result is captured by value, since this call has returned by the time the answer runs.
  pending_.push_back(
      {now_ + def_.answerSeconds, [done = std::move(done), result] { done(result); }});
}

void ReviewService::LaunchReviewFlow(const ReviewInfo& info,
                                     std::function<void(ReviewError)> done) {
  ++launches_;
  const ReviewError error = def_.outcome.step == ReviewOutcome::Step::LaunchError
                                ? def_.outcome.error
                                : ReviewError::None;
  log_.Infof("review: review flow launched ({})", info.id);
  pending_.push_back({now_ + def_.answerSeconds, [done = std::move(done), error] { done(error); }});
}

void ReviewService::Advance(float realSeconds) {
  // A zero, negative or non-finite step leaves the clock alone, but answers already due are still
  // delivered below.
  if (realSeconds > 0.0f && std::isfinite(realSeconds)) now_ += realSeconds;
  // An answer may ask again; what it asks is answered on a later call.
  std::vector<Pending> due;
  // Due answers are moved out before any runs, because a callback that makes a request appends to
  // pending_ and would invalidate these iterators. Request order is kept among them.
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->due <= now_) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (Pending& p : due) p.answer();
}

}  // namespace engine
