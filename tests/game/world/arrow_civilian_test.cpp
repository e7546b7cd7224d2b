// The arrow to the island's exit and the civilians who run from a grown monster.
#include <string>

#include <gtest/gtest.h>

#include "engine/spline/spline_follower.h"
#include "game/world/civilian.h"
#include "game/world/point_to_gate_arrrow.h"
#include "world_fixture.h"

namespace world_test {
namespace {

// Checks two things that react to the player's health: an arrow that shows at full health and
// points at the level's exit, and a civilian on a spline who speeds up at the level 3 threshold.
// BootIsland places the start segment with its exit before the arrow, and the tests then set the
// health and raise the runner segment event by hand. The order of those events matters: once the
// runner segment has been entered, the arrow is hidden and reaching full health no longer shows
// it.
class ArrowScene : public WorldScene {
 public:
  void BootIsland() {
    BootWithPlayer();
    Place("start", {{"name", "Start"},
                    {"components",
                     {{{"type", "LevelSegment"}, {"entrance", "Entrance"}, {"exit", "Exit"}},
                      {{"type", "StartSegment"},
                       {"startSegmentRandomizationData",
                        {{{"playerStartTransform", "A/Spawn"}, {"levelObjects", "A"}}}}}}},
                    {"children",
                     {{{"name", "Entrance"}},
                      {{"name", "Exit"}, {"position", {10, 0, 20}}},
                      {{"name", "A"}, {"children", {{{"name", "Spawn"}}}}}}}});
    arrow = &Place("arrow", {{"name", "Arrow"}, {"components", {{{"type", "PointToGateArrrow"}}}}},
                   {0, 3, 0});
  }
  engine::GameObject* arrow = nullptr;
};

TEST_F(ArrowScene, ShowsAtFullHealthOnlyAndPointsAtTheExit) {
  BootIsland();
  EXPECT_FALSE(arrow->ActiveSelf()) << "hidden on creation";
  player->SetCurrentHealth(HealthForLevel(2));
  player->SetCurrentHealth(HealthForLevel(3));
  EXPECT_FALSE(arrow->ActiveSelf()) << "a level threshold is not full health";
  player->SetCurrentHealth(kMaxHealth);
  EXPECT_TRUE(arrow->ActiveSelf());
  Step(2);
  // Level with its own height, towards (10, 3, 20).
  const glm::vec3 forward = arrow->GetTransform().Forward();
  EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
  // The arrow stands at (0, 3, 0) and the exit at (10, 0, 20), so the offset is 10 in x and 20 in
  // z, and 10 / 20 = 0.5.
  EXPECT_NEAR(forward.x / forward.z, 0.5f, 1e-4f);
  // The ratio is also 0.5 for the opposite direction (-10, -20), so the sign of z is needed to
  // rule out an arrow that points backwards.
  EXPECT_GT(forward.z, 0.0f);
}

TEST_F(ArrowScene, HidesForGoodOnTheBridge) {
  BootIsland();
  player->SetCurrentHealth(kMaxHealth);
  ASSERT_TRUE(arrow->ActiveSelf());
  player->onCharacterEnteredRunnerSegment.Invoke();
  EXPECT_FALSE(arrow->ActiveSelf());
  // Health updates at full health on the bridge do not bring it back.
  player->RemoveHealth(5);
  player->SetCurrentHealth(kMaxHealth);
  EXPECT_FALSE(arrow->ActiveSelf());
}

TEST_F(ArrowScene, NeverShowsWhenTheBridgeComesFirst) {
  BootIsland();
  player->onCharacterEnteredRunnerSegment.Invoke();
  player->SetCurrentHealth(kMaxHealth);
  EXPECT_FALSE(arrow->ActiveSelf());
}

TEST_F(WorldScene, CivilianRunsOnceTheMonsterGrowsPastLevelTwo) {
  BootWithPlayer();
  engine::GameObject& walk =
      Place("walk", {{"name", "Walk"},
                     {"components",
                      {{{"type", "SplineComponent"},
                        {"points", {{0, 0, 10}, {20, 0, 10}}},
                        {"curve", "Linear"}}}},
                     {"children",
                      {{{"name", "Civilian"},
                        {"components",
                         {{{"type", "SplineFollower"}, {"spline", "."}, {"followMode", "Time"}},
                          {{"type", "Civilian"}, {"walkSpeed", 1.5}, {"runSpeed", 6}}}}}}}});
  auto* civilian = walk.Find("Civilian")->GetComponent<game::Civilian>();
  engine::SplineFollower* follower = civilian->Follower();
  ASSERT_NE(follower, nullptr);
  // The template asks for the Time mode, so finding Uniform together with the walk speed shows
  // that the authored mode is replaced before the first step.
  EXPECT_EQ(follower->Mode(), engine::FollowMode::Uniform);
  EXPECT_FLOAT_EQ(follower->FollowSpeed(), 1.5f);
  Step();
  player->SetCurrentHealth(HealthForLevel(2));
  EXPECT_FLOAT_EQ(follower->FollowSpeed(), 1.5f);
  player->SetCurrentHealth(HealthForLevel(3));
  EXPECT_FLOAT_EQ(follower->FollowSpeed(), 6.0f);
  EXPECT_TRUE(civilian->Running());
}

}  // namespace
}  // namespace world_test
