// Every remote number has a range that holds its default; values that would
// leave a level unwinnable stay out.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/services/remote_config.h"
#include "game/core/dvr.h"

namespace game {
namespace {

using Kind = engine::RemoteValueKind;

// Bools have no range and are skipped. An infinite or NaN bound would fail here, and so would a
// default outside its own range.
TEST(DVRRangesTest, EveryNumberHasAFiniteRangeHoldingItsDefault) {
  for (const DVR::Variable& v : DVR::Variables()) {
    if (v.kind == Kind::Bool) continue;
    SCOPED_TRACE(std::string(v.key));
    EXPECT_TRUE(std::isfinite(v.min) && std::isfinite(v.max));
    // Integer defaults are widened to double so that both kinds compare against the same bounds.
    const double fallback =
        v.kind == Kind::Int ? static_cast<double>(v.intDefault) : v.floatDefault;
    EXPECT_LE(v.min, fallback);
    EXPECT_GE(v.max, fallback);
  }
}

// Four of the five values lie outside their ranges and keep the defaults. 1e308 is still a finite
// double, so only the range check can stop it; 900 is in range and is taken, which shows that one
// bad value does not discard the rest.
TEST(DVRRangesTest, ValuesThatBreakTheGameKeepTheirDefaultsWithAnErrorEach) {
  DVR::Reset();
  engine::Log log;
  engine::LogCapture capture(log);
  const auto keys = DVR::KnownKeys();
  auto config = engine::RemoteConfig::LoadText(
      R"({"F_CHARACTER_SPEED": 0, "F_BOSS_PUNCH_DELAY": 1e308,
          "F_BOSS_PUNCH_POWER_MULTIPLIER": -1, "I_INTERSTITIAL_TIMER_DURATION": 0,
          "I_SHOP_RV_COIN_VALUE": 900})",
      "remote.json", keys, log);
  DVR::Fetch(config);
  EXPECT_DOUBLE_EQ(DVR::CHARACTER_SPEED, 1.0);
  EXPECT_DOUBLE_EQ(DVR::BOSS_PUNCH_DELAY, 1.5);
  EXPECT_DOUBLE_EQ(DVR::BOSS_PUNCH_POWER_MULTIPLIER, 1.0);
  EXPECT_EQ(DVR::INTERSTITIAL_TIMER_DURATION, 40);
  EXPECT_EQ(DVR::SHOP_RV_COIN_VALUE, 900);
  ASSERT_EQ(capture.Errors().size(), 4u);
  for (const std::string& error : capture.Errors())
    EXPECT_NE(error.find("is outside its range"), std::string::npos) << error;
  // The fields are static, so they are put back for the tests that follow.
  DVR::Reset();
}

}  // namespace
}  // namespace game
