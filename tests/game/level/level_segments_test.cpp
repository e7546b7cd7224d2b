/*
 * Checks level segments by writing small JSON templates to a scratch folder, instantiating them in
 * a real engine and reading the resulting components and the captured log. The fixture gives each
 * test one folder and one engine; a test that needs level settings puts a generator in the scene
 * before it makes its copy. Some behaviour is driven through GameEvents, so those tests add that
 * object first. The boss test builds a fresh folder and engine for each case, because its cases
 * differ in settings and installed modules.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/templates.h"
#include "game/level/bonus_distance_block.h"
#include "game/level/end_segment.h"
#include "game/level/level_generator.h"
#include "game/level/level_segment.h"
#include "game/level/level_world_hooks.h"
#include "game/level/runner_segment.h"
#include "game/level/start_segment.h"
#include "level_test_support.h"

namespace {

using level_test::LevelEngine;
using level_test::TempAssets;

class LevelSegments : public ::testing::Test {
 protected:
  // The engine takes its root from `files`, so `files` has to stay declared before `world`.
  // Destruction then runs the other way round: the engine quits while its assets folder still
  // exists.
  LevelSegments() : world(files.Root()) { level_test::WriteBasicSegments(files); }

  engine::GameObject* Copy(const std::string& path) { return world.templates->Instantiate(path); }
  // A generator in the scene supplies the settings the segments read.
  game::LevelGenerator& AddGenerator(const game::GameSettings& settings) {
    auto& generator =
        world.scene->CreateObject("LevelGenerator").AddComponent<game::LevelGenerator>();
    // The generator is given the address of the caller's settings, so that object has to live as
    // long as the segments under test read it.
    generator.Setup({.settings = &settings, .levelNumber = 1});
    return generator;
  }

  TempAssets files;
  LevelEngine world;
};

TEST_F(LevelSegments, EntranceOrExitOnTheRootOrOutsideIsClearedWithAnError) {
  world.scene->CreateObject("Elsewhere");
  struct Case {
    const char* entrance;
    const char* exit;
    const char* expectedError;  // "" for none
    bool entranceKept;
    bool exitKept;
  };
  // "." names the segment's root and a leading slash starts from the top of the scene, where
  // "Elsewhere" was created. Both are rejected, and a bad reference clears only itself: with
  // entrance "." and exit "Out", the exit is still kept.
  const Case cases[] = {
      {"In", "Out", "", true, true},
      {".", "Out", "LevelSegment \"Segment\": Entrance \"Segment\" is the segment's root", false,
       true},
      {"In", ".", "LevelSegment \"Segment\": Exit \"Segment\" is the segment's root", true, false},
      {"/Elsewhere", "Out",
       "LevelSegment \"Segment\": Entrance \"Elsewhere\" is not inside the segment", false, true},
      {"In", "/Elsewhere", "LevelSegment \"Segment\": Exit \"Elsewhere\" is not inside the segment",
       true, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.entrance) + " / " + c.exit);
    // A new path for each case keeps the result independent of whether an earlier template is
    // still held in memory.
    const std::string path = "templates/segment" + std::to_string(n++);
    files.Write(path + ".json", std::string(R"({"name": "Segment", "components": [
      {"type": "LevelSegment", "entrance": ")") +
                                    c.entrance + R"(", "exit": ")" + c.exit + R"("}],
      "children": [{"name": "In"}, {"name": "Out", "position": [0, 0, 5]}]})");
    // Instantiation is what logs the errors, so the log is emptied just before it and the count
    // below belongs to this case alone.
    world.capture.Clear();
    engine::GameObject* copy = Copy(path);
    ASSERT_NE(copy, nullptr);
    auto* segment = copy->GetComponent<game::LevelSegment>();
    EXPECT_EQ(segment->Entrance() != nullptr, c.entranceKept);
    EXPECT_EQ(segment->Exit() != nullptr, c.exitKept);
    const auto errors = world.capture.Errors();
    if (*c.expectedError == '\0') {
      // The message is streamed only when the expectation fails, which means the list has an
      // entry, so `front()` is not reached on an empty vector.
      EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(c.expectedError), std::string::npos) << errors[0];
    }
  }
}

// Each template lacks exactly one part: "Bare" has a spline but no ground, "Pathless" has a ground
// but no spline. The expected message can therefore come only from the missing part.
TEST_F(LevelSegments, RunnerSegmentReportsAMissingGroundOrPath) {
  files.Write("templates/no_ground.json", R"({"name": "Bare", "components": [
      {"type": "LevelSegment", "entrance": "In", "exit": "Out"},
      {"type": "RunnerSegment", "runnerPathSpline": "Path"}],
    "children": [{"name": "In"}, {"name": "Out"},
      {"name": "Path", "components": [{"type": "SplineComponent", "points": [[0, 0, 0], [0, 0, 8]]}]}]})");
  files.Write("templates/no_path.json", R"({"name": "Pathless", "components": [
      {"type": "LevelSegment", "entrance": "In", "exit": "Out"},
      {"type": "RunnerSegment"}],
    "children": [{"name": "In"}, {"name": "Out"},
      {"name": "Floor", "components": [{"type": "RunnerGround"}]}]})");
  Copy("templates/no_ground");
  EXPECT_TRUE(world.capture.Contains("No RunnerGround component found in the runner segment Bare"));
  world.capture.Clear();
  engine::GameObject* pathless = Copy("templates/no_path");
  EXPECT_TRUE(world.capture.Contains("No runner path spline found in the runner segment Pathless"));
  EXPECT_EQ(pathless->GetComponent<game::RunnerSegment>()->RunnerPathSpline(), nullptr);
}

// The path is 60 + 40 = 100 long and the distance is 10, so the answer is 10 / 100 = 0.1. The
// uneven points matter: treating each of the two spans as half of the path would give 10 / 60 / 2,
// about 0.083, and fail.
TEST_F(LevelSegments, BossBallsGoAtTheSettingsDistanceFromThePathStart) {
  files.Write("templates/long_runner.json", R"({"name": "Long", "components": [
      {"type": "LevelSegment", "entrance": "In", "exit": "Out"},
      {"type": "RunnerSegment", "runnerPathSpline": "Path"}],
    "children": [{"name": "In"}, {"name": "Out"},
      {"name": "Path", "components": [
        {"type": "SplineComponent", "points": [[0, 0, 0], [0, 0, 60], [0, 0, 100]], "curve": "Linear"}]},
      {"name": "Floor", "components": [{"type": "RunnerGround"}]}]})");
  game::GameSettings settings = level_test::BasicSettings();
  settings.bossBallDestroyDistanceSplineEnd = 10.0f;
  AddGenerator(settings);
  auto* runner = Copy("templates/long_runner")->GetComponent<game::RunnerSegment>();
  EXPECT_NEAR(runner->BossBallsDestroySplinePercentage(), 0.1, 1e-6);
  EXPECT_TRUE(world.capture.Errors().empty());
}

TEST_F(LevelSegments, StartSegmentShowsOnlyTheVariantTheSeedPicks) {
  std::vector<int> picks;
  for (int seed : {1, 2, 3, 1}) {
    // The variant is picked from the engine's random source during instantiation, so the seed has
    // to be set before the copy is made.
    world.engine.GetRandom().InitState(seed);
    engine::GameObject* island = Copy("templates/start");
    auto* start = island->GetComponent<game::StartSegment>();
    const int chosen = start->SelectedVariantIndex();
    // The index is used on `names` below, so a negative value must stop the test here.
    ASSERT_GE(chosen, 0);
    picks.push_back(chosen);
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(island->Find(names[i])->ActiveSelf(), i == chosen);
    EXPECT_EQ(start->PlayerStartTransform(),
              &island->Find(std::string(names[chosen]) + "/Spawn")->GetTransform());
  }
  // Entries 0 and 3 both used seed 1. Equal picks show that the choice depends on the seed and not
  // on how many islands were made before.
  EXPECT_EQ(picks[0], picks[3]);
}

TEST_F(LevelSegments, StartSegmentWithoutVariantsIsAnErrorNotACrash) {
  files.Write("templates/empty_island.json", R"({"name": "Empty", "components": [
      {"type": "LevelSegment", "entrance": "In", "exit": "Out"},
      {"type": "StartSegment", "startSegmentRandomizationData": []}],
    "children": [{"name": "In"}, {"name": "Out"}]})");
  auto* start = Copy("templates/empty_island")->GetComponent<game::StartSegment>();
  EXPECT_EQ(start->PlayerStartTransform(), nullptr);
  EXPECT_TRUE(world.capture.Contains("StartSegment \"Empty\" has no variants"));
}

TEST_F(LevelSegments, GateArrowShowsAtFullHealthUntilTheBridgePhase) {
  // Bridge steps reach the island through this object's event, while Health steps call the handler
  // directly.
  auto& events = world.AddEvents();
  struct Step {
    enum Kind { Health, Bridge } kind;
    float current = 0.0f;
    float max = 0.0f;
    bool arrowAfter = false;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // The first case goes from 3 of 10, still hidden, to 10 of 10, shown. With 12 of 10 also showing
  // the arrow, the test for full health cannot be plain equality.
  const std::vector<Case> cases = {
      {"full health shows it", {{Step::Health, 3, 10, false}, {Step::Health, 10, 10, true}}},
      {"over the maximum shows it", {{Step::Health, 12, 10, true}}},
      {"the bridge hides it for good",
       {{Step::Health, 10, 10, true}, {Step::Bridge, 0, 0, false}, {Step::Health, 10, 10, false}}},
      {"bridge first: it never shows",
       {{Step::Bridge, 0, 0, false}, {Step::Health, 10, 10, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* island = Copy("templates/start");
    auto* start = island->GetComponent<game::StartSegment>();
    EXPECT_FALSE(start->GateArrowShown());
    for (const auto& step : c.steps) {
      if (step.kind == Step::Health)
        start->HandleCharacterHealthUpdated(step.current, step.max);
      else
        events.onRunnerStateEntered.Invoke();
      EXPECT_EQ(start->GateArrowShown(), step.arrowAfter);
    }
    // The events object is shared by all cases, so the finished island is destroyed and a frame is
    // run before the next copy is made.
    world.engine.Destroy(*island);
    world.Frames(1);
  }
}

// The two colours differ, so a mix-up between the events would show. The floor takes its colour
// through a named material property, the bridge through the base colour.
TEST_F(LevelSegments, DebugColoursReachTheFloorAndTheBridgeSurface) {
  auto& events = world.AddEvents();
  auto* start = Copy("templates/start")->GetComponent<game::StartSegment>();
  auto* runner = Copy("templates/runner")->GetComponent<game::RunnerSegment>();
  const glm::vec4 floor(0.1f, 0.9f, 0.2f, 1.0f);
  const glm::vec4 bridge(0.7f, 0.3f, 0.1f, 1.0f);
  events.onFloorColorChanged.Invoke(floor);
  events.onRunnerSectionColorChanged.Invoke(bridge);
  EXPECT_EQ(start->floorMeshRenderer->GetMaterial().GetColor(game::kFloorColorProperty), floor);
  EXPECT_EQ(runner->runnerSectionMeshRenderer->GetMaterial().BaseColor(), bridge);
}

// The multiplier is checked both as a value and as the label's text, and the colour on both listed
// parts, since a block that only stored them would look unchanged on screen.
TEST_F(LevelSegments, ScoreBlockLabelAndColour) {
  auto* block = Copy("templates/block")->GetComponent<game::BonusDistanceBlock>();
  block->SetScoreMultiplier(7);
  EXPECT_EQ(block->ScoreMultiplier(), 7);
  EXPECT_EQ(block->DistanceText(), "x7");
  EXPECT_EQ(block->distanceText->text, "x7");
  block->SetCurrentColor({0.2f, 0.4f, 0.6f, 1.0f});
  EXPECT_EQ(block->CurrentColor(), glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
  for (const auto& part : block->partsToColor)
    EXPECT_EQ(part->GetMaterial().BaseColor(), glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_EQ(block->StartPointTransform()->Owner().Name(), "Entrance");
  EXPECT_EQ(block->EndPointTransform()->Owner().Name(), "Exit");
}

TEST(EndSegmentBoss, CreatedWhenGenerationCompletesFromOverrideRosterOrPlaceholder) {
  struct Case {
    const char* name;
    bool overrideEnabled;
    bool roster;
    const char* expectedBoss;
  };
  const Case cases[] = {
      {"placeholder when nothing else", false, false, "Boss"},
      {"a boss of the roster", false, true, "RosterBoss"},
      {"the override wins", true, true, "OverrideBoss"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempAssets files;
    level_test::WriteBasicSegments(files);
    files.Write("templates/override_boss.json", R"({"name": "OverrideBoss"})");
    files.Write("templates/roster_boss.json", R"({"name": "RosterBoss"})");
    LevelEngine world(files.Root());
    auto& events = world.AddEvents();
    game::GameSettings settings = level_test::BasicSettings();
    settings.bossOverrideEnabled = c.overrideEnabled;
    // The path is set in every case, so the enabled flag alone decides whether the override is
    // used.
    settings.bossOverride.SetPath("templates/override_boss");
    world.scene->CreateObject("LevelGenerator")
        .AddComponent<game::LevelGenerator>()
        .Setup({.settings = &settings, .levelNumber = 1});
    // Without this module there is no roster to choose from, and the arena falls back to the
    // placeholder named in its own template.
    if (c.roster)
      world.engine.SetModule(std::make_shared<game::LevelWorldHooks>(
          game::LevelWorldHooks{.chooseBossTemplate = [](engine::Random&) {
            return std::string("templates/roster_boss");
          }}));
    engine::InstantiateOptions at;
    at.position = glm::vec3(0, 0, 50);
    // The arena sits at z = 50 and its boss pose at local z = 6, which gives the 56 expected
    // below. The pose is turned by 180 degrees, so the boss faces -Z, back towards the entrance.
    engine::GameObject* arena = world.templates->Instantiate("templates/end", at);
    auto* end = arena->GetComponent<game::EndSegment>();
    // No boss may exist before the completion event, even though the arena is already in the
    // scene.
    EXPECT_EQ(end->Boss(), nullptr);
    events.onLevelGenerationComplete.Invoke();
    ASSERT_NE(end->Boss(), nullptr);
    EXPECT_EQ(end->Boss()->Name(), c.expectedBoss);
    EXPECT_EQ(end->Boss()->GetTransform().Position(), glm::vec3(0, 0, 56));
    EXPECT_NEAR(glm::dot(end->Boss()->GetTransform().Forward(), glm::vec3(0, 0, -1)), 1.0f, 1e-5f);
    EXPECT_EQ(events.onLevelGenerationComplete.ListenerCount(), 0);  // one-shot
    EXPECT_TRUE(world.capture.Errors().empty());
  }
}

}  // namespace
