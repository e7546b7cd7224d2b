#pragma once
// Frame time: scaled and unscaled delta, the fixed step, the time scale, the
// target frame rate, the frame count, and a local date-time source.
//
// The Engine owns one Time and advances it; game code only reads it (and sets
// the time scale). Nothing reads the system clock except through NowSource,
// which tests replace.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct LocalDateTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  // Seconds since 1970-01-01 00:00 in local wall-clock terms; differences of
  // two values are elapsed seconds (ignoring daylight-saving jumps).
  std::int64_t ToSeconds() const;
  static LocalDateTime FromSeconds(std::int64_t seconds);
  bool operator==(const LocalDateTime&) const = default;
};

// "YYYY-MM-DD HH:MM:SS" (a "T" may stand for the space) as a date-time;
// nothing for any other text or a date that does not exist (2025-02-30).
std::optional<LocalDateTime> ParseLocalDateTime(std::string_view text);

class Time {
 public:
  using NowSource = std::function<LocalDateTime()>;

  float deltaTime = 0.0f;          // scaled, seconds
  float unscaledDeltaTime = 0.0f;  // seconds
  double time = 0.0;               // scaled seconds since start
  double unscaledTime = 0.0;
  double fixedTime = 0.0;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 0.3333f;  // a long stall is cut to this much game time
  int frameCount = 0;
  int targetFrameRate = -1;  // -1: as fast as the platform allows

  float TimeScale() const { return timeScale_; }
  // Negative or NaN scales are read as 0: time never runs backwards.
  void SetTimeScale(float scale) { timeScale_ = (scale > 0.0f) ? scale : 0.0f; }

  LocalDateTime Now() const;
  void SetNowSource(NowSource source) { now_ = std::move(source); }

 private:
  float timeScale_ = 1.0f;
  NowSource now_;
};

// The system's local time, for the real game.
LocalDateTime SystemLocalNow();

}  // namespace engine
