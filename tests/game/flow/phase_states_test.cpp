/*
 * Plays a level phase by phase in a booted scene and checks which state ends up enabled and which
 * events were raised on the way. The fixture's helpers raise the events of the character and the
 * segment hub, or change the character's health, and the states react by handing over to each
 * other. A stub takes the place of the boss fight, so the tests tell it when to leave and for
 * which state. Event order is read from the recorded list, usually from a mark taken after the
 * setup. Tests with a table of cases boot and shut down once for each case, so options must be set
 * before Boot().
 */
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "tests/game/flow/flow_fixture.h"

namespace flow_test {
namespace {

class PhaseStatesTest : public FlowScene {
 public:
  // What the player's character and the runner do, as the flow hears it.
  void EnterBridge() { Character()->onCharacterEnteredRunnerSegment.Invoke(); }
  void ReachRunnerEnd() { Hub()->onPlayerExitedRunnerSegment.Invoke(); }
  // The loss follows within this call: callers check the phase or the time scale straight
  // afterwards without stepping a frame.
  void Die() { Character()->RemoveHealth(1000); }
  void Revive() { Character()->ReviveCharacter(); }
  // Waits for one more lost screen than the test has already seen. With a plain check for a count
  // above zero, a second death in the same boot would be satisfied by the first death's event.
  void WaitForLostScreen() {
    ASSERT_TRUE(StepUntil(
        [this] { return Count("onGameLostStateEnteredTimeDelayComplete") > lostScreens; }));
    lostScreens = Count("onGameLostStateEnteredTimeDelayComplete");
  }
  // Needs the bridge to be entered first. The exit event starts the run to the boss, and the
  // frames stepped here carry it to its end.
  void RunToTheBoss() {
    ReachRunnerEnd();
    ASSERT_TRUE(StepUntil(
        [] { return game::GameRunnerState::SceneInstance()->BossFightPositionReached(); }));
  }

  // Lost screens already waited for in the current boot; it belongs to the fixture object, so
  // Shutdown() does not reset it.
  int lostScreens = 0;
};

// Die goes through the character's health, while DieInTheFight makes the boss fight stub hand over
// to the lost state itself.
enum class Act { Touch, EnterBridge, RunToTheBoss, Die, DieInTheFight, LostScreen, Revive, Win };

struct HandOverCase {
  const char* name;
  std::vector<Act> acts;
  std::vector<std::string> events;  // the phase events after the menu came up
  std::string phase;                // the one state enabled at the end
};

TEST_F(PhaseStatesTest, EachPhaseHandsOverToTheNextWithItsEventsInOrder) {
  // A state's entry is announced before the exit of the one it replaces: onBossFightStarted comes
  // before onRunnerStateExited, and onGameWonStateEntered before onBossFightStateExited. In the
  // revival cases the last event is the entry of the phase the character died in, raised a second
  // time.
  const std::vector<HandOverCase> cases = {
      {"a whole level",
       {Act::Touch, Act::EnterBridge, Act::RunToTheBoss, Act::Win},
       {"onMainMenuFirstTouchReceived", "onGameStateEntered", "onRunnerStateEntered",
        "onPlayerExitedRunnerSegment", "onBossFightStarted", "onRunnerStateExited",
        "onGameWonStateEntered", "onBossFightStateExited"},
       "GameWonState"},
      {"dying on the island and being revived returns to the island",
       {Act::Touch, Act::Die, Act::LostScreen, Act::Revive},
       {"onMainMenuFirstTouchReceived", "onGameStateEntered", "onGameLostStateEntered",
        "onGameLostStateEnteredTimeDelayComplete", "onGameStateEntered"},
       "GameState"},
      {"dying on the bridge and being revived returns to the bridge",
       {Act::Touch, Act::EnterBridge, Act::Die, Act::LostScreen, Act::Revive},
       {"onMainMenuFirstTouchReceived", "onGameStateEntered", "onRunnerStateEntered",
        "onGameLostStateEntered", "onGameLostStateEnteredTimeDelayComplete",
        "onRunnerStateEntered"},
       "GameRunnerState"},
      {"dying in the fight and being revived returns to the fight",
       {Act::Touch, Act::EnterBridge, Act::RunToTheBoss, Act::DieInTheFight, Act::LostScreen,
        Act::Revive},
       {"onMainMenuFirstTouchReceived", "onGameStateEntered", "onRunnerStateEntered",
        "onPlayerExitedRunnerSegment", "onBossFightStarted", "onRunnerStateExited",
        "onGameLostStateEntered", "onBossFightStateExited",
        "onGameLostStateEnteredTimeDelayComplete", "onBossFightStarted"},
       "BossFightState"},
      {"dying twice on the bridge, revived each time",
       {Act::Touch, Act::EnterBridge, Act::Die, Act::LostScreen, Act::Revive, Act::Die,
        Act::LostScreen, Act::Revive},
       {"onMainMenuFirstTouchReceived", "onGameStateEntered", "onRunnerStateEntered",
        "onGameLostStateEntered", "onGameLostStateEnteredTimeDelayComplete", "onRunnerStateEntered",
        "onGameLostStateEntered", "onGameLostStateEnteredTimeDelayComplete",
        "onRunnerStateEntered"},
       "GameRunnerState"},
  };
  for (const HandOverCase& c : cases) {
    SCOPED_TRACE(c.name);
    Boot();
    // Boot raises events of its own, so the comparison starts from here.
    const std::size_t mark = events.size();
    for (Act act : c.acts) {
      switch (act) {
        case Act::Touch:
          StartPlay();
          break;
        case Act::EnterBridge:
          EnterBridge();
          break;
        case Act::RunToTheBoss:
          RunToTheBoss();
          break;
        case Act::Die:
          Die();
          break;
        case Act::DieInTheFight:
          BossFightStub::SceneInstance()->LeaveFor<game::GameLostState>();
          break;
        case Act::LostScreen:
          WaitForLostScreen();
          break;
        case Act::Revive:
          Revive();
          break;
        case Act::Win:
          BossFightStub::SceneInstance()->LeaveFor<game::GameWonState>();
          break;
      }
      // Checked after each act, so two states enabled together in the middle of a case fail it
      // even when the last phase is right.
      EXPECT_NE(EnabledPhase(), "several");
    }
    EXPECT_EQ(EventsSince(mark, kPhaseEvents), c.events);
    EXPECT_EQ(EnabledPhase(), c.phase);
    Shutdown();
    // The recorded events start afresh with the next boot. Left at 2 from a case with two deaths,
    // this would make the next wait hold out for a third lost screen.
    lostScreens = 0;
  }
}

TEST_F(PhaseStatesTest, TheBridgeSwitchesIslandSteeringOffAndTheRunnerOnAndOffAgain) {
  Boot();
  StartPlay();
  EXPECT_TRUE(Character()->Enabled());
  EXPECT_FALSE(Runner()->Enabled());
  EXPECT_TRUE(game::Player::SceneInstance()->Enabled());
  EnterBridge();
  EXPECT_FALSE(Character()->Enabled());
  EXPECT_TRUE(Runner()->Enabled());
  // Player and runner swap over: on the island Player is enabled and the runner is not, on the
  // bridge the other way round.
  EXPECT_FALSE(game::Player::SceneInstance()->Enabled());
  ReachRunnerEnd();
  EXPECT_FALSE(Runner()->Enabled());
  // The runner is already off, but the bridge state stays in charge while it moves the player to
  // the arena.
  EXPECT_TRUE(game::GameRunnerState::SceneInstance()->IsRunningToBossFightPosition());
  // The runner reports the end every frame until it is switched off; only the first counts.
  ReachRunnerEnd();
  // The bridge state's exit is announced when the run to the boss is over, so a repeated report
  // must not bring it forward.
  EXPECT_EQ(Count("onRunnerStateExited"), 0);
}

TEST_F(PhaseStatesTest, ATouchBeforeTheGameScreenIsShownIsIgnoredAndTheNextOneStartsPlay) {
  Boot();
  TouchArea()->Press();  // the switch to the in-game screen still runs
  EXPECT_FALSE(TouchArea()->FirstTouchReceived());
  EXPECT_EQ(Count("onMainMenuFirstTouchReceived"), 0);
  EXPECT_EQ(EnabledPhase(), "MainMenuState");

  screens.Complete(false);  // another screen's switch ending does not count
  TouchArea()->Press();
  EXPECT_EQ(Count("onMainMenuFirstTouchReceived"), 0);

  screens.Complete(true);
  TouchArea()->OnPointerDown({});
  EXPECT_TRUE(TouchArea()->FirstTouchReceived());
  EXPECT_EQ(EnabledPhase(), "GameState");
  // Play has begun, so a further touch must leave both counts at 1 instead of entering the game
  // state again.
  TouchArea()->Press();
  EXPECT_EQ(Count("onMainMenuFirstTouchReceived"), 1);
  EXPECT_EQ(Count("onGameStateEntered"), 1);
}

TEST_F(PhaseStatesTest, FallingIntoTheWaterLosesTheLevelInTheSameFrame) {
  Boot();
  StartPlay();
  // Three frames on the island without a loss show that the move below the water is what ends the
  // level.
  Step(3);
  EXPECT_EQ(EnabledPhase(), "GameState");
  PlayerRoot().SetPosition({0.0f, options.waterHeight - 0.01f, 0.0f});
  // Taken after the move and before the single frame, so the list must hold the loss and no other
  // phase event.
  const std::size_t mark = events.size();
  Step();
  EXPECT_EQ(EnabledPhase(), "GameLostState");
  EXPECT_EQ(EventsSince(mark, kPhaseEvents), std::vector<std::string>{"onGameLostStateEntered"});
  EXPECT_FALSE(game::Player::SceneInstance()->Enabled());
  // Standing exactly at the water's height is not a fall.
  Shutdown();
  Boot();
  StartPlay();
  PlayerRoot().SetPosition({0.0f, options.waterHeight, 0.0f});
  Step(2);
  EXPECT_EQ(EnabledPhase(), "GameState");
}

TEST_F(PhaseStatesTest, TheLostScreenComesUpTheDelayAfterTheLossAtTimeScaleOne) {
  options.gameLostUIDelay = 0.5f;
  Boot();
  StartPlay();
  // If the wait ran at this scale, 0.5 s would take 0.5 / (0.2 / 60) = 150 frames, far over the
  // upper bound of 31.
  engine->GetTime().SetTimeScale(0.2f);  // a slow motion running when the character dies
  Die();
  EXPECT_EQ(engine->GetTime().TimeScale(), 1.0f);
  // 0.5 s at 1/60 s a frame: 30 frames, give or take the frame the wait began in.
  int frames = 0;
  // The cap of 200 ends the loop if the screen never comes; the upper bound below then fails the
  // test instead of letting it hang.
  while (Count("onGameLostStateEnteredTimeDelayComplete") == 0 && frames < 200) {
    Step();
    ++frames;
  }
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 31);
}

TEST_F(PhaseStatesTest, ARevivalBeforeTheLostScreenCameUpKeepsItAway) {
  Boot();
  StartPlay();
  Die();
  Step(5);
  Revive();
  // The revival came five frames into the wait. Another 120 frames, two seconds at 1/60 s each,
  // must pass without the delayed event, so reviving has to cancel the wait and not just leave the
  // lost state.
  Step(120);
  EXPECT_EQ(Count("onGameLostStateEnteredTimeDelayComplete"), 0);
  EXPECT_EQ(EnabledPhase(), "GameState");
}

TEST_F(PhaseStatesTest, TheIslandHandsOverToTheBridgeOnlyWhileItIsEnabled) {
  struct Case {
    const char* name;
    // Brings the freshly booted scene into the phase under test; the fixture is passed in so that
    // the table's functions can call its helpers.
    std::function<void(PhaseStatesTest&)> before;
    std::string phaseAfterExit;
  };
  const Case cases[] = {
      {"in the main menu", [](PhaseStatesTest&) {}, "MainMenuState"},
      // A dead character steered past the exit must not start the bridge beside the lost state.
      {"after dying on the island",
       [](PhaseStatesTest& t) {
         t.StartPlay();
         t.Die();
       },
       "GameLostState"},
      {"on the island", [](PhaseStatesTest& t) { t.StartPlay(); }, "GameRunnerState"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot();
    c.before(*this);
    // The same event is raised in each case. It starts the bridge in the last one, where the
    // island's state is enabled to hear it.
    EnterBridge();
    EXPECT_EQ(EnabledPhase(), c.phaseAfterExit);
    EXPECT_EQ(Count("onRunnerStateEntered"), c.phaseAfterExit == "GameRunnerState" ? 1 : 0);
    Shutdown();
  }
}

TEST_F(PhaseStatesTest, TheRunToTheBossEndsOnTheTargetWithTheArenasRotation) {
  struct Case {
    const char* name;
    bool startOnTarget;  // a run of no length
    float speed;
  };
  const Case cases[] = {{"a run of ten units at five a second", false, 5.0f},
                        {"a run of no length ends in its first frame", true, 5.0f},
                        {"no run speed places the player at once", false, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    options.runnerSectionPlayerRunSpeed = c.speed;
    Boot();
    StartPlay();
    EnterBridge();
    // The arena's boss pose faces back along the bridge from (0, 0, 6).
    game::EndSegment* arena = game::EndSegment::SceneInstance();
    ASSERT_NE(arena, nullptr);
    engine::Transform* boss = arena->BossFightBossTransform();
    // Half of the character's width, taken from the renderer's world scale, so the spacing is
    // measured from its side and not from its middle.
    const float halfWidth =
        0.5f * Character()->CurrentCharacterRenderer()->GetTransform().LossyScale().x;
    // The boss's forward points back down the track, so the target lies on the player's side of it
    // and one unit up. With a width of 1 and a spacing of 2 it is 2.5 units in front of the boss.
    const glm::vec3 target = boss->Position() + glm::vec3(0, 1, 0) +
                             boss->Forward() * (halfWidth + options.playerSpacingBehindBoss);
    // Ten units short of the target along z alone, which at five units a second makes a run of 2
    // s.
    const glm::vec3 start = c.startOnTarget ? target : glm::vec3(target.x, target.y, target.z - 10);
    PlayerRoot().SetPosition(start);
    ReachRunnerEnd();
    auto* bridge = game::GameRunnerState::SceneInstance();
    // A run of no length and a speed of zero both give a time of zero. The speed is tested first,
    // so the division is not reached with zero.
    const float expectedTime = c.startOnTarget || c.speed <= 0.0f ? 0.0f : 10.0f / c.speed;
    EXPECT_NEAR(bridge->TimeToRunToBossFightPosition(), expectedTime, 1e-4f);
    int frames = 0;
    bool halfway = false;
    while (!bridge->BossFightPositionReached() && frames < 1000) {
      Step();
      ++frames;
      const glm::vec3 p = PlayerRoot().Position();
      // With a time of zero, progress worked out as elapsed time over total time could become 0 /
      // 0, and a NaN position would spread to whatever reads it.
      ASSERT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
      // At five units a second a frame covers 5 / 60, about 0.083 units. The window is 0.2 units
      // wide, so a steady run cannot step over the midpoint, while a jump straight to the target
      // misses it.
      if (!bridge->BossFightPositionReached() && std::abs(p.z - (start.z + target.z) / 2) < 0.1f)
        halfway = true;
    }
    ASSERT_TRUE(bridge->BossFightPositionReached());
    if (expectedTime == 0.0f) {
      EXPECT_EQ(frames, 1);
    } else {
      // 2 s at 60 frames a second is 120 frames, with two frames of slack for where the run starts
      // and ends.
      EXPECT_NEAR(frames, expectedTime * 60.0f, 2.0f);
      EXPECT_TRUE(halfway);
    }
    EXPECT_NEAR(glm::distance(PlayerRoot().Position(), target), 0.0f, 1e-4f);
    const glm::quat expectedRotation = arena->BossFightPlayerTransform()->Rotation();
    // A quaternion and its negative stand for the same rotation, so the dot product may be 1 or
    // -1; hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(PlayerRoot().Rotation(), expectedRotation)), 1.0f, 1e-5f);
    EXPECT_EQ(EnabledPhase(), "BossFightState");
    EXPECT_EQ(EventsSince(0, {"onBossFightStarted", "onRunnerStateExited"}),
              (std::vector<std::string>{"onBossFightStarted", "onRunnerStateExited"}));
    // A run speed of zero is a fault of the settings, and says so.
    const auto errors = TakeErrors();
    if (c.speed <= 0.0f)
      EXPECT_EQ(errors.size(), 1u);
    else
      EXPECT_EQ(errors, std::vector<std::string>{});
    Shutdown();
  }
}

TEST_F(PhaseStatesTest, WithoutABossFightTheLevelsRunEndsAtTheArena) {
  options.withBossFight = false;
  Boot();
  StartPlay();
  EnterBridge();
  RunToTheBoss();
  EXPECT_EQ(EnabledPhase(), "");
  // The run still ends with its exit event, though no boss fight takes over from it.
  EXPECT_EQ(Count("onRunnerStateExited"), 1);
  EXPECT_EQ(Count("onBossFightStarted"), 0);
}

TEST_F(PhaseStatesTest, TheWonStateMultipliesTheLevelsCoinsByTheBlockUnderTheBoss) {
  struct Case {
    const char* name;
    // The blocks cover 0 to 4 and 4 to 8 units from this point, so 1 falls on the first and 5 on
    // the second. A landing at 40 keeps the last block's multiplier, and one at -1 leaves the
    // coins as they are.
    float landingBeyondRowStart;  // along the track, from the first block's entrance
    int multiplier;
  };
  // Two blocks of four units behind the arena: x2 then x3.
  const Case cases[] = {{"short of the first block", -1.0f, 1},
                        {"on the first block", 1.0f, 2},
                        {"on the second block", 5.0f, 3},
                        {"beyond the last block", 40.0f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot();
    auto* generator = game::LevelGenerator::SceneInstance();
    ASSERT_EQ(generator->BonusDistanceBlocks().size(), 2u);
    const glm::vec3 rowStart = generator->BonusDistanceBlocks().front()->GetTransform().Position();
    // The hook answers in place of a real boss landing. It holds references to this iteration's
    // locals, so it must not be called after the iteration ends; Shutdown() comes before that.
    game::FlowHooks::Of(*engine).bossLandingPosition = [&] {
      return std::optional<glm::vec3>(rowStart + glm::vec3(0, 0, c.landingBeyondRowStart));
    };
    StartPlay();
    // Seven coins become 7, 14, 21 and 21 over the four cases.
    Character()->SetCoinsCollectedInThisLevel(7);
    EnterBridge();
    RunToTheBoss();
    // Marked after the coins were set, so an update raised by that call is not counted with the
    // win's.
    const std::size_t mark = events.size();
    BossFightStub::SceneInstance()->LeaveFor<game::GameWonState>();
    EXPECT_EQ(Character()->CoinsCollectedInThisLevel(), 7 * c.multiplier);
    // The coins are multiplied after the won state's entry is announced.
    EXPECT_EQ(EventsSince(mark, {"onGameWonStateEntered", "onPlayerLevelCoinsUpdated"}),
              (std::vector<std::string>{"onGameWonStateEntered", "onPlayerLevelCoinsUpdated"}));
    Shutdown();
  }
}

}  // namespace
}  // namespace flow_test
