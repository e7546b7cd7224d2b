// The accessibility options in the boss fight: hold-to-punch plays as
// tapping at its rates, and reduced motion runs the kick's slow motion faster.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/accessibility_option.h"
#include "tests/game/boss/boss_fixture.h"

namespace boss_test {
namespace {

class AccessibilityFightTest : public BossScene {
 protected:
  enum class Finger { Taps, Holds };

  void SetOption(game::AccessibilityOption option, bool on) {
    game::SaveDataManager::SceneInstance()->SetAccessibility(option, on);
  }

  // A whole fight, frame by frame: the kick's animation reaches its
  // slow-motion point the frame after the first kick and its end point 40
  // frames later. A tapping finger presses whenever the fight's hold rate
  // says a held one would tap (and lifts in between); a holding finger goes
  // down once, with hold-to-punch on. Returns every event with its frame,
  // then the fight's outcome.
  std::vector<std::string> PlayFight(Finger finger) {
    game::DVR::BOSS_PUNCH_DELAY = 100.0;  // the boss never knocks the player out
    Boot();
    SetOption(game::AccessibilityOption::HoldToPunch, finger == Finger::Holds);
    StartFight(kMaxHealth);
    std::vector<std::string> record;
    int lastPress = -1000;
    bool pressed = false;
    int slowFrames = 0;
    for (int frame = 0; frame < 360; ++frame) {
      const bool filling = fight->SlowMoStarted() && !fight->SlowMoDone();
      const int rate = filling ? fight->holdLaunchFrames : fight->holdPunchFrames;
      if (finger == Finger::Holds) {
        if (frame == 0) input->Program().Press({270.0f, 480.0f});
      } else {
        if (pressed) input->Program().Release();
        pressed = frame - lastPress >= rate;
        if (pressed) {
          input->Program().Press({270.0f, 480.0f});
          lastPress = frame;
        }
      }
      const std::size_t mark = events.size();
      Step();
      for (std::size_t i = mark; i < events.size(); ++i)
        record.push_back(std::to_string(frame) + " " + events[i]);
      if (fighter->kicks > 0 && !fight->SlowMoStarted())
        ReachKickSlowMotionPoint();
      else if (filling && ++slowFrames == 40)
        ReachKickEndPoint();
    }
    record.push_back("punches " + std::to_string(fighter->punches));
    record.push_back("kicks " + std::to_string(fighter->kicks));
    record.push_back("power " + std::to_string(fight->CurrentBossLaunchPowerNormalized()));
    record.push_back("final taps " + std::to_string(fight->FinalTapsDone()));
    return record;
  }
};

TEST_F(AccessibilityFightTest, HoldingWithHoldToPunchPlaysExactlyAsTappingAtItsRates) {
  const std::vector<std::string> tapped = PlayFight(Finger::Taps);
  // The fight really was played: punches to empty the boss, kicks in the
  // slow motion that filled the gauge, both final taps.
  EXPECT_GE(fighter->punches, 7);
  EXPECT_GE(fighter->kicks, 5);
  EXPECT_GT(fight->CurrentBossLaunchPowerNormalized(), 0.3f);
  EXPECT_EQ(fight->FinalTapsDone(), game::BossFightState::kMaxFinalTaps);
  Shutdown();

  const std::vector<std::string> held = PlayFight(Finger::Holds);
  EXPECT_EQ(held, tapped);
}

// Without the option a held finger is one tap, however long it stays down.
TEST_F(AccessibilityFightTest, WithoutHoldToPunchAHeldFingerIsOneTap) {
  Boot();
  StartFight(kMaxHealth);
  input->Program().Press({270.0f, 480.0f});
  Step(60);
  EXPECT_EQ(fighter->punches, 1);
  // Turned on while the finger is down: it starts tapping at the punch rate.
  SetOption(game::AccessibilityOption::HoldToPunch, true);
  Step(fight->holdPunchFrames * 3);
  EXPECT_EQ(fighter->punches, 4);
  input->Program().Release();
  Step(30);
  EXPECT_EQ(fighter->punches, 4) << "a lifted finger stops";
}

struct SlowMotionCase {
  const char* name;
  bool reducedMotion;
  float reducedScale;  // the fight's reducedMotionSlowMotionTimeScale
  float expected;      // the time scale in the kick's slow motion
};

TEST_F(AccessibilityFightTest, ReducedMotionRunsTheKicksSlowMotionFaster) {
  const SlowMotionCase cases[] = {
      {"off", false, 0.5f, 0.2f},  // the settings' playerKickSlowMotionTimeScale
      {"on", true, 0.5f, 0.5f},
      // A scale that would stop the game is no slow motion: the normal one stays.
      {"on, authored 0", true, 0.0f, 0.2f},
  };
  for (const SlowMotionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Boot();
    fight->reducedMotionSlowMotionTimeScale = c.reducedScale;
    SetOption(game::AccessibilityOption::ReducedMotion, c.reducedMotion);
    StartFight(kMaxHealth);
    EmptyBossHealth();
    Tap();  // the kick
    ReachKickSlowMotionPoint();
    EXPECT_FLOAT_EQ(TimeScale(), c.expected);
    ReachKickEndPoint();
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
    Shutdown();
  }
}

}  // namespace
}  // namespace boss_test
