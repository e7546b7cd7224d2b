// The boss fight state: taps, the kick and its slow motion, the launch gauge,
// the final taps, and the ways out to the won and the lost state.
#include <gtest/gtest.h>

#include "tests/game/boss/boss_fixture.h"

namespace boss_test {
namespace {

using BossFightStateTest = BossScene;

// The fight's hand-over events, in the order they must come.
const std::vector<std::string> kExitEvents = {"onGameWonStateEntered", "onGameLostStateEntered",
                                              "onPlayerLevelCoinsUpdated",
                                              "onBossFightStateExited"};

TEST_F(BossFightStateTest, TapsPunchUntilTheBossHealthIsGoneThenTheNextTapKicks) {
  Boot();
  StartFight(50);
  EXPECT_EQ(Count("onBossFightStarted"), 1);
  // 100 health, 15 per punch: the seventh punch empties it.
  Taps(6);
  EXPECT_FALSE(fight->MustKickNext());
  Tap();
  EXPECT_EQ(boss->Health(), 0);
  EXPECT_TRUE(fight->MustKickNext());
  EXPECT_EQ(fighter->punches, 7);
  EXPECT_EQ(fighter->kicks, 0);
  Tap();
  EXPECT_EQ(fighter->punches, 7);
  EXPECT_EQ(fighter->kicks, 1);
}

TEST_F(BossFightStateTest, ABossWithNoHealthIsKickedByTheFirstTap) {
  options.bossHealth = 0;
  Boot();
  StartFight(50);
  Tap();
  EXPECT_EQ(fighter->punches, 0);
  EXPECT_EQ(fighter->kicks, 1);
}

TEST_F(BossFightStateTest, HoldingThePointerIsOneTap) {
  Boot();
  StartFight(50);
  input->Program().Press({270.0f, 480.0f});
  Step(20);
  input->Program().Release();
  Step();
  EXPECT_EQ(fighter->punches, 1);
}

// The kick's slow-motion point slows time and sets the fall gravity; taps
// then fill the launch power (and order the kick again), which drains in
// real seconds; past 0.99 the slow motion ends early. The end point launches
// the boss with the power reached, clamped by the boss.
TEST_F(BossFightStateTest, TheSlowMotionWindowFillsTheLaunchPowerByFastTaps) {
  game::DVR::BOSS_PUNCH_DELAY = 100.0;  // the player keeps its full health
  Boot();
  StartFight(kMaxHealth);
  EmptyBossHealth();
  Tap();  // the kick
  ReachKickSlowMotionPoint();
  EXPECT_TRUE(fight->SlowMoStarted());
  EXPECT_FLOAT_EQ(TimeScale(), 0.2f);
  EXPECT_EQ(physics->Gravity(), glm::vec3(0.0f, -12.0f, 0.0f));

  const int kicksBefore = fighter->kicks;
  Taps(3);
  // Each tap adds 0.1; every frame drains 0.5 per real second (6 frames).
  EXPECT_NEAR(fight->CurrentBossLaunchPowerNormalized(), 0.3f - 0.5f * 5.0f * kFrame, 1e-4f);
  EXPECT_EQ(Count("onLaunchFillChanged"), 3);
  EXPECT_EQ(fighter->kicks, kicksBefore + 3);

  // Half a real second at a time scale of 0.2 drains a quarter, not a twentieth.
  const float filled = fight->CurrentBossLaunchPowerNormalized();
  Step(30);
  EXPECT_NEAR(fight->CurrentBossLaunchPowerNormalized(), filled - 0.25f, 1e-4f);
  Step(60);
  EXPECT_EQ(fight->CurrentBossLaunchPowerNormalized(), 0.0f);

  // Fill it past 0.99: the slow motion ends at once, taps still add.
  while (fight->CurrentBossLaunchPowerNormalized() < 0.9f) Tap();
  EXPECT_FLOAT_EQ(TimeScale(), 0.2f);
  input->Program().Press({270.0f, 480.0f});
  Step();
  input->Program().Release();
  EXPECT_GT(fight->CurrentBossLaunchPowerNormalized(), 0.99f);
  EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
  EXPECT_FALSE(fight->SlowMoDone());
  // A later slow-motion point (the kick ordered again) changes nothing.
  ReachKickSlowMotionPoint();
  EXPECT_FLOAT_EQ(TimeScale(), 1.0f);

  physics->SetGravity(glm::vec3(0.0f));
  ReachKickEndPoint();
  EXPECT_TRUE(fight->SlowMoDone());
  EXPECT_TRUE(boss->IsFalling());
  EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
  Step(1, 0.02f);
  // Launched with the full force: (0, 90, 220) x full health x 1.5, over 2 kg.
  EXPECT_NEAR(Body()->Velocity().z, 220.0f * 1.5f / kBodyMass, 0.05f);
  // The gauge stays where the launch left it.
  const float launched = fight->CurrentBossLaunchPowerNormalized();
  Taps(2);
  EXPECT_EQ(fight->CurrentBossLaunchPowerNormalized(), launched);
}

TEST_F(BossFightStateTest, TheKicksEndPointEndsTheSlowMotionAndLaunchesWithThePowerReached) {
  game::DVR::BOSS_PUNCH_DELAY = 100.0;
  Boot();
  StartFight(kMaxHealth);
  EmptyBossHealth();
  Tap();
  ReachKickSlowMotionPoint();
  Taps(4);
  const float power = fight->CurrentBossLaunchPowerNormalized();
  ASSERT_GT(power, 0.3f);
  ASSERT_LT(power, 0.4f);
  physics->SetGravity(glm::vec3(0.0f));
  ReachKickEndPoint();
  EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
  Step(1, 0.02f);
  EXPECT_NEAR(Body()->Velocity().z, boss->LaunchForce(power).z / kBodyMass, 0.05f);
  // A second end point does not launch again.
  ReachKickEndPoint();
  EXPECT_EQ(Count("onBossPushedBack"), 1);
}

// After the launch the first final tap waits timeDelayForFinalTap; a tap in
// the frame the wait runs out does not count; two final taps at least a
// second apart each push the boss; only the second hides the hint; a third
// does nothing.
TEST_F(BossFightStateTest, UpToTwoFinalTapsPushTheFlyingBossAndNoThird) {
  game::DVR::BOSS_KICK_FORCE_X = 0;
  game::DVR::BOSS_KICK_FORCE_Y = 10;
  game::DVR::BOSS_KICK_FORCE_Z = 0;
  Boot();
  StartFight(50);
  Launch();
  physics->SetGravity(glm::vec3(0.0f));
  const float push = 10.0f / kBodyMass;
  auto rising = [this] { return Body()->Velocity().y; };
  Step(2);
  const float launched = rising();

  Tap();  // still in the wait
  EXPECT_EQ(fight->FinalTapsDone(), 0);
  while (fight->TimeToFinalTap() > kFrame) Step();
  input->Program().Press({270.0f, 480.0f});
  Step();  // the wait runs out in this frame
  input->Program().Release();
  Step();
  EXPECT_EQ(Count("onTimeDelayForFinalPunchOver"), 1);
  EXPECT_EQ(fight->FinalTapsDone(), 0);

  // Not every frame of 1/60 s runs a physics step: two more frames make sure
  // a push has reached the body.
  auto tapAndSettle = [this] {
    Tap();
    Step(2);
  };
  tapAndSettle();
  EXPECT_EQ(fight->FinalTapsDone(), 1);
  EXPECT_TRUE(fight->OpenInterval());
  EXPECT_NEAR(rising(), launched + push, 1e-3f);
  EXPECT_EQ(Count("onBossFinalTapReceived"), 0);

  tapAndSettle();  // within the second
  EXPECT_EQ(fight->FinalTapsDone(), 1);
  EXPECT_NEAR(rising(), launched + push, 1e-3f);

  Step(60);
  EXPECT_FALSE(fight->OpenInterval());
  tapAndSettle();
  EXPECT_EQ(fight->FinalTapsDone(), 2);
  EXPECT_NEAR(rising(), launched + 2.0f * push, 1e-3f);
  EXPECT_EQ(Count("onBossFinalTapReceived"), 1);

  Step(90);
  tapAndSettle();
  EXPECT_EQ(fight->FinalTapsDone(), 2);
  EXPECT_NEAR(rising(), launched + 2.0f * push, 1e-3f);
  EXPECT_EQ(Count("onBossFinalTapReceived"), 1);
  EXPECT_EQ(Count("onTimeDelayForFinalPunchOver"), 1);
}

TEST_F(BossFightStateTest, WithNoFinalTapDelayTheFirstFinalTapCountsAtOnce) {
  options.timeDelayForFinalTap = 0.0f;
  Boot();
  StartFight(50);
  Launch();
  Tap();
  EXPECT_EQ(fight->FinalTapsDone(), 1);
  Step(30);
  EXPECT_EQ(Count("onTimeDelayForFinalPunchOver"), 0);
}

// The won state multiplies the level's coins by the block under the landed
// boss's ragdoll root: 1 short of the row, a boundary counts for the later
// block, the last block beyond the row. Blocks x2, x3, x4 of four units.
TEST_F(BossFightStateTest, TheWonStatePaysTheBlockUnderTheLandingPoint) {
  struct Case {
    const char* name;
    float alongRow;  // from the row's start
    int multiplier;
  };
  const Case cases[] = {{"short of the row", -1.0f, 1},
                        {"on the first block", 1.0f, 2},
                        {"on the boundary of the second", 4.0f, 3},
                        {"at the end of the third", 11.9f, 4},
                        {"far beyond the row", 40.0f, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game::DVR::BOSS_PUNCH_DELAY = 0.05;
    Boot();
    StartFight(50);
    character->SetCoinsCollectedInThisLevel(7);
    Launch();
    ASSERT_TRUE(StepUntil([this] { return !boss->ShouldPunch(); }));
    physics->SetGravity(glm::vec3(0.0f));
    for (const auto& body : boss->RagdollRigidbodies()) body->SetVelocity(glm::vec3(0.0f));
    Body()->GetTransform().SetPosition(RowStart() + glm::vec3(0.0f, -1.5f, c.alongRow));
    ASSERT_TRUE(StepUntil([this] { return fight->HasBossHitWater(); }, 10));
    Step(10);
    EXPECT_TRUE(Enabled(fight)) << "waits for the interstitial flow";
    const std::size_t mark = events.size();
    hub->onInterstitialFlowComplete.Invoke();
    Step();
    EXPECT_TRUE(Enabled(Won()));
    EXPECT_FALSE(Enabled(fight));
    EXPECT_EQ(character->CoinsCollectedInThisLevel(), 7 * c.multiplier);

    EXPECT_EQ(EventsSince(mark, kExitEvents),
              (std::vector<std::string>{"onGameWonStateEntered", "onPlayerLevelCoinsUpdated",
                                        "onBossFightStateExited"}));
    Shutdown();
  }
}

TEST_F(BossFightStateTest, AnInterstitialDoneEarlierEndsTheFightRightAfterTheLanding) {
  game::DVR::BOSS_PUNCH_DELAY = 0.05;
  Boot();
  StartFight(50);
  Launch();
  hub->onInterstitialShowStarted.Invoke();
  EXPECT_FLOAT_EQ(TimeScale(), 0.0f);
  hub->onInterstitialFlowComplete.Invoke();
  EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
  EXPECT_TRUE(fight->HadInterstitialFlowBeenCompleted());
  ASSERT_TRUE(StepUntil([this] { return !boss->ShouldPunch(); }));
  physics->SetGravity(glm::vec3(0.0f));
  Body()->GetTransform().SetPosition({0.0f, -2.0f, 20.0f});
  ASSERT_TRUE(StepUntil([this] { return fight->HasBossHitWater(); }, 10));
  Step();
  EXPECT_TRUE(Enabled(Won()));
  // A later interstitial flow is none of the fight's business.
  hub->onInterstitialShowStarted.Invoke();
  hub->onInterstitialFlowComplete.Invoke();
  EXPECT_EQ(Count("onBossFightStateExited"), 1);
}

// A boss that crashed into an unlock island ends the fight only when the
// island's character is collected, even if it reaches the water first.
TEST_F(BossFightStateTest, AfterAnIslandHitTheFightWaitsForTheCollection) {
  game::DVR::BOSS_PUNCH_DELAY = 0.05;
  Boot();
  StartFight(50);
  Launch();
  hub->onUnlockIslandHit.Invoke(nullptr);
  hub->onInterstitialFlowComplete.Invoke();
  hub->onBossHitWater.Invoke();
  Step(30);
  EXPECT_TRUE(Enabled(fight));
  EXPECT_FALSE(fight->HasBossHitWater());
  EXPECT_TRUE(fight->HasBossHitIsland());
  hub->onIslandUnlockCollected.Invoke();
  EXPECT_TRUE(Enabled(Won()));
  EXPECT_FALSE(Enabled(fight));
  EXPECT_EQ(Count("onBossFightStateExited"), 1);
}

TEST_F(BossFightStateTest, TheBossPunchingThePlayersHealthAwayLosesTheLevel) {
  game::DVR::BOSS_PUNCH_DELAY = 0.1;
  options.bossDamagePerPunch = 3;
  Boot();
  StartFight(4);
  ASSERT_TRUE(StepUntil([this] { return Enabled(Lost()); }, 300));
  EXPECT_EQ(character->CurrentHealth(), 0);
  EXPECT_FALSE(Enabled(fight));
  EXPECT_EQ(Count("onGameLostStateEntered"), 1);
  EXPECT_EQ(Count("onBossFightStateExited"), 1);
  Step();
  EXPECT_EQ(boss->animator->GetCurrentAnimatorStateInfo().name, "Celebrate");
  // The boss stops punching.
  const int punched = Count("onCharacterGotPunched");
  Step(120);
  EXPECT_EQ(Count("onCharacterGotPunched"), punched);
}

TEST_F(BossFightStateTest, DyingDuringTheSlowMotionPutsTimeBackToNormal) {
  Boot();
  StartFight(50);
  EmptyBossHealth();
  Tap();
  ReachKickSlowMotionPoint();
  ASSERT_FLOAT_EQ(TimeScale(), 0.2f);
  const std::size_t mark = events.size();
  character->SetCurrentHealth(0);
  EXPECT_TRUE(Enabled(Lost()));
  EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
  EXPECT_EQ(EventsSince(mark, kExitEvents),
            (std::vector<std::string>{"onGameLostStateEntered", "onBossFightStateExited"}));
}

// A revive enables the fight again: it announces the fight again, but adds
// no second set of listeners, so a later exit is reported once; its exits by
// event do nothing while it is disabled.
TEST_F(BossFightStateTest, ARevivedFightHasOneSetOfListenersAndLeavesOnce) {
  Boot();
  StartFight(50);
  const int healthListeners = character->onCharacterHealthUpdated.ListenerCount();
  const int waterListeners = hub->onBossHitWater.ListenerCount();
  character->SetCurrentHealth(0);
  ASSERT_TRUE(Enabled(Lost()));
  character->ReviveCharacter();
  ASSERT_TRUE(Enabled(fight));
  EXPECT_FALSE(Enabled(Lost()));
  EXPECT_EQ(Count("onBossFightStarted"), 2);
  EXPECT_EQ(character->onCharacterHealthUpdated.ListenerCount(), healthListeners);
  EXPECT_EQ(hub->onBossHitWater.ListenerCount(), waterListeners);
  EXPECT_FLOAT_EQ(fight->TimeToFinalTap(), options.timeDelayForFinalTap);

  character->SetCurrentHealth(0);
  EXPECT_TRUE(Enabled(Lost()));
  EXPECT_EQ(Count("onBossFightStateExited"), 2);

  // Disabled: neither a collected island nor another death moves it.
  hub->onIslandUnlockCollected.Invoke();
  character->SetCurrentHealth(0);
  EXPECT_FALSE(Enabled(Won()));
  EXPECT_EQ(Count("onBossFightStateExited"), 2);
}

TEST_F(BossFightStateTest, AfterAWinTheFightIgnoresThePlayersHealth) {
  game::DVR::BOSS_PUNCH_DELAY = 0.05;
  Boot();
  StartFight(50);
  Launch();
  hub->onBossHitWater.Invoke();
  hub->onInterstitialFlowComplete.Invoke();
  Step();
  ASSERT_TRUE(Enabled(Won()));
  character->SetCurrentHealth(0);
  EXPECT_FALSE(Enabled(Lost()));
  EXPECT_EQ(Count("onBossFightStateExited"), 1);
}

}  // namespace
}  // namespace boss_test
