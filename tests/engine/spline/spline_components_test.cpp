/*
 * Runs spline paths and their followers inside a real engine, checking that a path obeys its
 * object's transform and that a follower turns frame time into a position along it. Tests build
 * objects in the fixture's scene, set the follower up, advance the engine in fixed steps and
 * compare percent, position and events with hand-computed values. The last test builds the same
 * components from a JSON template instead.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/spline/spline_component.h"
#include "engine/spline/spline_follower.h"

namespace engine {
namespace {

class SplineComponentsTest : public testing::Test {
 protected:
  // Registration comes first so that a template can name the components by type. The template test
  // dereferences the active scene, so one has to exist before any test body runs.
  SplineComponentsTest() {
    RegisterSplineComponents(engine_.Registry());
    engine_.Scenes().CreateScene("Test");
  }

  // A straight 10-unit path along the object's forward.
  SplineComponent& Line(GameObject& object) {
    auto& spline = object.AddComponent<SplineComponent>();
    spline.SetPoints({{0, 0, 0}, {0, 0, 10}});
    return spline;
  }

  Engine engine_{EngineDef{.logToConsole = false}};
};

TEST_F(SplineComponentsTest, PathFollowsTheObjectsTransform) {
  GameObject& bridge = engine_.CreateGameObject("Bridge");
  bridge.GetTransform().SetLocalPosition({10, 0, 0});
  bridge.GetTransform().SetLocalRotation(EulerDegrees({0, 90, 0}));  // local forward is world +X
  SplineComponent& spline = Line(bridge);
  EXPECT_NEAR(spline.Length(), 10.0, 1e-6);
  // The turn takes the local end (0, 0, 10) to (10, 0, 0), and the object's position adds another
  // 10 along X.
  EXPECT_NEAR(glm::distance(spline.EvaluatePosition(1.0), glm::vec3(20, 0, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(spline.Evaluate(0.5).forward.x, 1.0f, 1e-5f);
  // The offsets 3 and 2 are perpendicular to the path. The nearest point is (15, 0, 0), 5 of 10
  // units along.
  EXPECT_NEAR(spline.Project({15, 3, 2}).percent, 0.5, 1e-6);

  // Moving and scaling the object moves the path with it.
  bridge.GetTransform().SetLocalPosition({0, 0, 0});
  // The end is at X = 20 again, now as 10 * 2 from the origin. No step runs in between, so the
  // path has to notice the changed transform when it is asked.
  bridge.GetTransform().SetLocalScale({2, 2, 2});
  EXPECT_NEAR(spline.Length(), 20.0, 1e-5);
  EXPECT_NEAR(glm::distance(spline.EvaluatePosition(1.0), glm::vec3(20, 0, 0)), 0.0f, 1e-4f);
  // Points are in local units: a length of 1 scaled by 2 measures 2.
  spline.SetPoints({{0, 0, 0}, {0, 0, 1}});
  EXPECT_NEAR(spline.Length(), 2.0, 1e-6);
}

TEST_F(SplineComponentsTest, FollowerMovesAtItsSpeedAndStopsAtTheEndOnce) {
  GameObject& bridge = engine_.CreateGameObject("Bridge");
  SplineComponent& spline = Line(bridge);
  GameObject& walker = engine_.CreateGameObject("Walker");
  auto& follower = walker.AddComponent<SplineFollower>();
  follower.SetSpline(&spline);
  follower.SetFollowSpeed(2.0f);
  int ends = 0;
  follower.onEndReached.AddListener(nullptr, [&ends] { ++ends; });

  // 10 steps * 0.1 s * 2 units/s = 2 units of 10, hence 0.2.
  for (int i = 0; i < 10; ++i) engine_.Step(0.1f);  // one second
  EXPECT_NEAR(follower.Percent(), 0.2, 1e-6);
  EXPECT_NEAR(walker.GetTransform().Position().z, 2.0f, 1e-4f);

  follower.SetFollowSpeed(5.0f);  // a civilian breaking into a run
  // Four seconds at speed 5 would cover 20 units, but only 8 remain. The follower arrives after
  // 1.6 seconds and the later steps push against the end, where the event must not fire again.
  for (int i = 0; i < 40; ++i) engine_.Step(0.1f);
  EXPECT_EQ(follower.Percent(), 1.0);
  EXPECT_EQ(ends, 1);
  EXPECT_NEAR(walker.GetTransform().Position().z, 10.0f, 1e-4f);
}

TEST_F(SplineComponentsTest, FollowerWrapsAsItsModeSays) {
  struct Case {
    SplineWrapMode wrap;
    int steps;  // of 0.1 s at 10 units per second on a 10-unit path
    double percent;
    SplineDirection direction;
    int ends, beginnings;
  };
  // Each step covers 1 unit, a tenth of the path. Loop: 25 steps are 2.5 laps, passing the end
  // twice. PingPong: 15 steps go 10 out and 5 back; 25 steps go 10 out, 10 back and 5 out again,
  // touching each end once.
  const Case cases[] = {
      {SplineWrapMode::Loop, 25, 0.5, SplineDirection::Forward, 2, 0},
      {SplineWrapMode::PingPong, 15, 0.5, SplineDirection::Backward, 1, 0},
      {SplineWrapMode::PingPong, 25, 0.5, SplineDirection::Forward, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EnumNames(c.wrap)[static_cast<std::size_t>(c.wrap)]);
    GameObject& path = engine_.CreateGameObject("Path");
    Line(path);
    // Without an authored spline the follower takes its parent's.
    GameObject& walker = engine_.CreateGameObject("Walker", &path);
    auto& follower = walker.AddComponent<SplineFollower>();
    follower.SetFollowSpeed(10.0f);
    follower.SetWrapMode(c.wrap);
    int ends = 0, beginnings = 0;
    follower.onEndReached.AddListener(nullptr, [&ends] { ++ends; });
    follower.onBeginningReached.AddListener(nullptr, [&beginnings] { ++beginnings; });
    for (int i = 0; i < c.steps; ++i) engine_.Step(0.1f);
    EXPECT_NEAR(follower.Percent(), c.percent, 1e-5);
    EXPECT_EQ(follower.Direction(), c.direction);
    EXPECT_EQ(ends, c.ends);
    EXPECT_EQ(beginnings, c.beginnings);
    // It faces the way it moves.
    const float facing = walker.GetTransform().Forward().z;
    EXPECT_NEAR(facing, c.direction == SplineDirection::Forward ? 1.0f : -1.0f, 1e-5f);
    // The listeners refer to this iteration's counters, so a follower still moving during the next
    // case would write to dead variables. The step of zero length runs a frame without moving time
    // on.
    engine_.Destroy(path);
    engine_.Step(0.0f);
  }
}

TEST_F(SplineComponentsTest, TimeModeCoversThePathInItsDuration) {
  GameObject& path = engine_.CreateGameObject("Path");
  Line(path);
  GameObject& walker = engine_.CreateGameObject("Walker", &path);
  auto& follower = walker.AddComponent<SplineFollower>();
  follower.SetMode(FollowMode::Time);
  follower.SetFollowDuration(4.0f);
  engine_.GetTime().SetTimeScale(0.5f);  // scaled time: half as fast
  // 20 steps of 0.1 s at half speed are 1 scaled second, a quarter of the 4-second duration. The
  // path's length plays no part.
  for (int i = 0; i < 20; ++i) engine_.Step(0.1f);
  EXPECT_NEAR(follower.Percent(), 0.25, 1e-5);
}

TEST_F(SplineComponentsTest, FollowerWithoutASplineWarnsOnceAndStays) {
  // Attached before the follower exists, so a warning given as early as its creation would be
  // counted too.
  LogCapture capture(engine_.GetLog());
  GameObject& walker = engine_.CreateGameObject("Lost");
  walker.AddComponent<SplineFollower>();
  for (int i = 0; i < 5; ++i) engine_.Step(0.1f);
  ASSERT_EQ(capture.Messages().size(), 1u);
  EXPECT_EQ(capture.Messages()[0].text, "spline: follower Lost has no spline to follow");
  EXPECT_EQ(walker.GetTransform().Position(), glm::vec3(0.0f));
}

TEST_F(SplineComponentsTest, ComponentsLoadFromTemplates) {
  Assets assets(std::filesystem::temp_directory_path(), engine_.GetLog());
  Templates templates(engine_, assets);
  AssetErrors errors;
  // The follower names its spline by the object "Runner", a sibling in the same template. The
  // pointer comparison further down shows that the name was resolved to that very component.
  GameObject* root =
      templates.Build(nlohmann::json::parse(R"({
    "name": "Level",
    "children": [
      {"name": "Runner", "components": [
        {"type": "SplineComponent", "points": [[0, 0, 0], [0, 0, 5], [0, 0, 10]], "curve": "Linear"}]},
      {"name": "Civilian", "components": [
        {"type": "SplineFollower", "spline": "Runner", "followSpeed": 4, "wrapMode": "PingPong",
         "startPercent": 0.5, "motionOffset": [1, 0]}]}
    ]})"),
                      "templates/level.json", *engine_.Scenes().ActiveScene(), nullptr, errors);
  ASSERT_NE(root, nullptr);
  // Turns each load error into a failure with its own text, so a broken template says why.
  for (const AssetError& e : errors) ADD_FAILURE() << e.ToString();
  engine_.ActivateTree(*root);
  auto* spline = root->Find("Runner")->GetComponent<SplineComponent>();
  auto* follower = root->Find("Civilian")->GetComponent<SplineFollower>();
  ASSERT_TRUE(spline && follower);
  EXPECT_EQ(spline->Type(), SplineType::Linear);
  EXPECT_EQ(follower->Spline(), spline);
  EXPECT_EQ(follower->WrapMode(), SplineWrapMode::PingPong);
  // A step of zero length places the follower without letting its speed of 4 add any distance.
  // Half of the 10-unit path gives z = 5, and the motion offset of 1 along the path's right gives
  // x = 1.
  engine_.Step(0.0f);
  EXPECT_NEAR(glm::distance(root->Find("Civilian")->GetTransform().Position(), glm::vec3(1, 0, 5)),
              0.0f, 1e-4f);
}

}  // namespace
}  // namespace engine
