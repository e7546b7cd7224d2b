#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/spline/spline_component.h"
#include "game/character/player_runner.h"
#include "game/character/runner_section_character_collider.h"
#include "game/character/steering_components.h"
#include "game/level/runner_segment.h"
#include "tests/game/character/character_fixture.h"

namespace game::testing {
namespace {

// Powers of two keep the run's arithmetic exact: 0.25 units a frame.
constexpr float kFrame = 1.0f / 64.0f;
constexpr float kRunSpeed = 16.0f;
constexpr float kPathLength = 10.0f;
constexpr int kFramesToTheEnd = 40;
constexpr float kTrackWidth = 3.0f;
constexpr float kSensitivity = 10.0f;  // units per screen width dragged

// --- The track's room for a monster ---

struct BoundsCase {
  const char* name;
  float trackWidth;
  float visualWidth;
  float min;
  float max;
};

TEST(SteeringRunnerMath, TrackRoomShrinksWithTheMonstersWidth) {
  const std::vector<BoundsCase> cases = {
      {"a small monster", 6.0f, 1.0f, -2.5f, 2.5f},
      {"no visual", 6.0f, 0.0f, -3.0f, 3.0f},
      {"as wide as the track runs on the centre line", 6.0f, 6.0f, 0.0f, 0.0f},
      {"wider than the track does not invert the bounds", 6.0f, 8.0f, 0.0f, 0.0f},
      {"no track at all", 0.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RunnerOffsetBounds bounds = RunnerOffsetBoundsFor(c.trackWidth, c.visualWidth);
    EXPECT_FLOAT_EQ(bounds.min, c.min);
    EXPECT_FLOAT_EQ(bounds.max, c.max);
    EXPECT_LE(bounds.min, bounds.max);
    for (float offset : {-100.0f, 0.3f, 100.0f}) {
      const float clamped = ClampRunnerOffset(offset, c.trackWidth, c.visualWidth);
      EXPECT_GE(clamped, c.min);
      EXPECT_LE(clamped, c.max);
    }
  }
}

// --- On the bridge ---

// Records the hub's exit event by frame.
struct ExitLog : engine::Component {
  std::vector<int> frames;
  void Watch(GameEvents& hub) {
    hub.onPlayerExitedRunnerSegment.AddListener(
        this, [this] { frames.push_back(GetEngine().GetTime().frameCount); });
  }
};

class SteeringRunnerTest : public CharacterScene {
 protected:
  void SetUp() override {
    GameSettings settings = MakeSettings();
    settings.runnerSectionPlayerRunSpeed = kRunSpeed;
    settings.runnerTrackWidth = TrackWidth();
    settings.runnerSectionInputSensitivity = kSensitivity;
    WriteSettings(settings);
    Boot();
    input = engine->GetModule<engine::Input>();
    MakeBridge();
    exits = &engine->CreateGameObject("ExitLog").AddComponent<ExitLog>();
    exits->Watch(*hub);
  }

  // A straight bridge from the origin along +z; its right is world +x.
  void MakeBridge() {
    engine::GameObject& root = engine->CreateGameObject("RunnerSegment");
    root.SetActive(false);
    engine::GameObject& path = engine->CreateGameObject("Path", &root);
    auto& spline = path.AddComponent<engine::SplineComponent>();
    spline.SetType(engine::SplineType::Linear);
    spline.SetPoints({{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, kPathLength}});
    engine->CreateGameObject("Ground", &root).AddComponent<RunnerGround>();
    root.AddComponent<RunnerSegment>().runnerPathSpline.Reset(&spline);
    root.SetActive(true);
  }

  PlayerCharacter& SpawnRunner(const glm::vec3& position) {
    engine::GameObject& object = engine->CreateGameObject("Player");
    object.SetActive(false);
    object.GetTransform().SetLocalPosition(position);
    object.AddComponent<engine::Rigidbody>();
    object.AddComponent<engine::CapsuleCollider>();
    PlayerCharacter& character = object.AddComponent<PlayerCharacter>();
    runner = &object.AddComponent<PlayerRunner>();
    runner->SetEnabled(false);
    object.SetActive(true);
    return character;
  }

  virtual float TrackWidth() const { return kTrackWidth; }
  void Frame(int frames = 1) { Step(frames, kFrame); }

  engine::Input* input = nullptr;
  PlayerRunner* runner = nullptr;
  ExitLog* exits = nullptr;
};

TEST_F(SteeringRunnerTest, ReachingTheEndRaisesTheExitEventAtProgressExactlyOne) {
  PlayerCharacter& player = SpawnRunner({0.0f, 0.0f, 0.0f});
  Frame();
  runner->SetEnabled(true);
  EXPECT_TRUE(player.CharacterRigidbody()->constraints ==
              engine::RigidbodyConstraints::FreezeAll());

  int reachedFrame = -1;
  for (int i = 0; i < kFramesToTheEnd + 5 && reachedFrame < 0; ++i) {
    Frame();
    EXPECT_TRUE(exits->frames.empty()) << "raised before the end, frame " << i;
    if (runner->currentSplinePercent == 1.0) reachedFrame = engine->GetTime().frameCount;
  }
  ASSERT_GT(reachedFrame, 0);
  EXPECT_TRUE(exits->frames.empty());

  // The first frame that begins at the end raises it, and every frame after.
  Frame(3);
  EXPECT_EQ(exits->frames,
            (std::vector<int>{reachedFrame + 1, reachedFrame + 2, reachedFrame + 3}));
  const glm::vec3 end = player.GetTransform().Position();
  EXPECT_NEAR(end.z, kPathLength, 1e-4f);
  EXPECT_NEAR(end.y, 1.0f, 1e-4f);  // the root's own height above the path

  // Until the bridge state disables the runner.
  runner->SetEnabled(false);
  Frame(2);
  EXPECT_EQ(exits->frames.size(), 3u);
}

TEST_F(SteeringRunnerTest, TheRunStartsAtThePathsStartAtTheSidewaysOffsetItHad) {
  PlayerCharacter& player = SpawnRunner({1.25f, 0.0f, 4.0f});
  Frame();
  runner->SetEnabled(true);
  Frame();
  EXPECT_FLOAT_EQ(runner->targetHorizontalOffset, 1.25f);
  EXPECT_FLOAT_EQ(runner->currentHorizontalOffset, 1.25f);
  // The first frame places it at the path's start, before travelling.
  const glm::vec3 p = player.GetTransform().Position();
  EXPECT_NEAR(p.x, 1.25f, 1e-5f);
  EXPECT_NEAR(p.z, 0.0f, 1e-5f);
  EXPECT_GT(runner->currentSplinePercent, 0.0);
}

TEST_F(SteeringRunnerTest, DragsMoveTheOffsetWithinTheTrackLessTheMonstersWidth) {
  SpawnRunner({0.0f, 0.0f, 0.0f});
  Frame();
  runner->SetEnabled(true);
  input->Program().Press({270, 480});
  Frame();

  // 54 pixels of a 540-pixel screen: 0.1 x 10 = 1 unit.
  input->Program().MoveTo({324, 480});
  Frame();
  EXPECT_NEAR(runner->targetHorizontalOffset, 1.0f, 1e-4f);
  // The shown offset only eases towards it and keeps going after the finger stops.
  float last = runner->currentHorizontalOffset;
  EXPECT_GT(last, 0.0f);
  EXPECT_LT(last, 1.0f);
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_NEAR(runner->targetHorizontalOffset, 1.0f, 1e-4f);
    EXPECT_GT(runner->currentHorizontalOffset, last);
    last = runner->currentHorizontalOffset;
  }

  // A level 1 monster (1 wide) on a 3-wide track has 1 unit to either side.
  input->Program().MoveTo({540, 480});
  Frame();
  EXPECT_FLOAT_EQ(runner->targetHorizontalOffset, 1.0f);
  input->Program().MoveTo({0, 480});
  Frame();
  EXPECT_FLOAT_EQ(runner->targetHorizontalOffset, -1.0f);
}

// The same finger movement, made in the same real time at different frame
// rates, puts the monster at the same sideways place.
TEST_F(SteeringRunnerTest, TheSameDragMovesTheSameDistanceAtAnyFrameRate) {
  struct Case {
    int fps;
  };
  const Case cases[] = {{30}, {60}, {120}};
  // Over a quarter of a second the finger moves 0.08 of the screen to the
  // right (0.8 units at this sensitivity), then holds still.
  constexpr float kDragSeconds = 0.25f;
  constexpr float kDragFraction = 0.08f;
  constexpr float kExpected = kDragFraction * kSensitivity;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    const float dt = 1.0f / static_cast<float>(c.fps);
    PlayerCharacter& player = SpawnRunner({0.0f, 0.0f, 0.0f});
    Step(1, dt);
    runner->SetEnabled(true);
    input->Program().Press({270, 480});
    Step(1, dt);
    const int dragFrames = static_cast<int>(kDragSeconds * static_cast<float>(c.fps) + 0.5f);
    for (int i = 1; i <= dragFrames; ++i) {
      const float x = 270.0f + 540.0f * kDragFraction * static_cast<float>(i) / dragFrames;
      input->Program().MoveTo({x, 480});
      Step(1, dt);
    }
    EXPECT_NEAR(runner->targetHorizontalOffset, kExpected, 1e-3f);
    Step(c.fps * 2, dt);  // two seconds for the shown offset to settle
    EXPECT_NEAR(runner->currentHorizontalOffset, kExpected, 1e-3f);
    EXPECT_NEAR(player.GetTransform().Position().x, kExpected, 1e-3f);
    input->Program().Release();
    Step(1, dt);
    engine->Destroy(player.Owner());
    Step(1, dt);
  }
}

class SteeringNarrowTrackTest : public SteeringRunnerTest {
 protected:
  float TrackWidth() const override { return 1.5f; }
};

TEST_F(SteeringNarrowTrackTest, AMonsterWiderThanTheTrackRunsOnTheCentreLine) {
  PlayerCharacter& player = SpawnRunner({0.0f, 0.0f, 0.0f});
  player.SetCurrentHealth(35);  // level 3: a visual 2 wide on a track 1.5 wide
  ASSERT_EQ(player.CurrentLevel(), 3);
  Frame();
  runner->SetEnabled(true);
  input->Program().Press({270, 480});
  Frame();
  for (float x : {540.0f, 0.0f, 400.0f}) {
    input->Program().MoveTo({x, 480});
    Frame();
    EXPECT_EQ(runner->targetHorizontalOffset, 0.0f);
  }
  EXPECT_NEAR(player.GetTransform().Position().x, 0.0f, 1e-5f);
}

TEST_F(SteeringRunnerTest, HoldingSpaceStandsInForTheFinger) {
  SpawnRunner({0.0f, 0.0f, 0.0f});
  Frame();
  input->Program().MoveTo({270, 480});
  runner->SetEnabled(true);
  input->Program().KeyDown(engine::Key::Space);
  Frame();
  input->Program().MoveTo({324, 480});
  Frame();
  EXPECT_NEAR(runner->targetHorizontalOffset, 1.0f, 1e-4f);
  input->Program().KeyUp(engine::Key::Space);
  Frame();
  input->Program().MoveTo({270, 480});
  Frame();
  EXPECT_NEAR(runner->targetHorizontalOffset, 1.0f, 1e-4f);
}

TEST_F(SteeringRunnerTest, DeathStopsTheRunAndAReviveResumesItBeforeTheEnd) {
  PlayerCharacter& player = SpawnRunner({0.0f, 0.0f, 0.0f});
  Frame();
  runner->SetEnabled(true);
  Frame(5);
  player.KillInstantly();
  EXPECT_FALSE(runner->Enabled());
  const double stoppedAt = runner->currentSplinePercent;
  Frame(3);
  EXPECT_EQ(runner->currentSplinePercent, stoppedAt);
  player.onCharacterRevived.Invoke();
  EXPECT_TRUE(runner->Enabled());

  // Dead at the very end: a revive leaves the runner off.
  Frame(kFramesToTheEnd);
  ASSERT_EQ(runner->currentSplinePercent, 1.0);
  player.KillInstantly();
  player.onCharacterRevived.Invoke();
  EXPECT_FALSE(runner->Enabled());
}

// --- The bridge collider ---

TEST_F(SteeringRunnerTest, BridgeColliderIsSolidAndOffUntilTheBridgePhase) {
  bool runnerStateEnabled = false;
  hooks->isRunnerStateEnabled = [&runnerStateEnabled] { return runnerStateEnabled; };

  auto make = [this](const char* name) -> engine::BoxCollider& {
    engine::GameObject& object = engine->CreateGameObject(name);
    object.SetActive(false);
    auto& box = object.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    object.AddComponent<RunnerSectionCharacterCollider>();
    object.SetActive(true);
    return box;
  };
  engine::BoxCollider& island = make("IslandVisual");
  EXPECT_FALSE(island.isTrigger);
  EXPECT_FALSE(island.Enabled());

  runnerStateEnabled = true;
  hub->onRunnerStateEntered.Invoke();
  EXPECT_TRUE(island.Enabled());

  // A visual made by a level-up on the bridge has its collider on at once.
  engine::BoxCollider& bridge = make("BridgeVisual");
  EXPECT_FALSE(bridge.isTrigger);
  EXPECT_TRUE(bridge.Enabled());
}

}  // namespace
}  // namespace game::testing
