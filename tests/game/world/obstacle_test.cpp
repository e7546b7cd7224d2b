// Obstacles, missiles and the hazard volumes.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/dvr.h"
#include "game/level/runner_segment.h"
#include "game/world/hazard_triggers.h"
#include "game/world/missile.h"
#include "game/world/obstacle.h"
#include "world_fixture.h"

namespace world_test {
namespace {

using game::Obstacle;

// The effect child is found by its name and starts turned by 45 degrees, so the hit test can tell
// whether the obstacle straightens it. The removal delay of 0.5 s matters only when destroyOnHit
// is set.
nlohmann::json ObstacleNode(bool instantKill, int damage, bool destroyOnHit = false) {
  return {{"name", "Barrel"},
          {"layer", "Obstacle"},
          {"components",
           {{{"type", "Obstacle"},
             {"instantKill", instantKill},
             {"damage", damage},
             {"destroyOnHit", destroyOnHit},
             {"destroyOnHitTime", 0.5},
             {"hitParticleEffect", "Splinters"},
             {"hitHaptic", "HeavyImpact"}},
            {{"type", "BoxCollider"}, {"size", {2, 1, 1}}}}},
          {"children",
           {{{"name", "Splinters"},
             {"position", {0, 1, 0}},
             {"rotation", {0, 45, 0}},
             {"components", {{{"type", "ParticleSystem"}, {"looping", false}}}}}}}};
}

struct HitCase {
  const char* name;
  bool instantKill;
  int damage;
  int startHealth;
  int healthAfter;
  bool died;
};

class ObstacleHits : public WorldScene, public ::testing::WithParamInterface<HitCase> {};

TEST_P(ObstacleHits, RunningIntoAnObstacle) {
  const HitCase& c = GetParam();
  runnerState = true;  // the bridge collider is on
  BootWithPlayer();
  FirstTouch();
  player->SetCurrentHealth(c.startHealth);
  int deaths = 0;
  // The listener captures a local by reference, so it is valid only while this test body runs.
  player->onCharacterDied.AddListener(hub, [&] { ++deaths; });
  Obstacle* obstacle =
      Place("obstacle", ObstacleNode(c.instantKill, c.damage), {0, 0, 3}).GetComponent<Obstacle>();
  // The pointer is taken before the hit, because the effect then leaves the obstacle's hierarchy.
  // It stays usable since destroyOnHit is off in these cases.
  engine::GameObject* splinters = obstacle->hitParticleEffect.Get();
  EXPECT_FALSE(splinters->ActiveSelf()) << "hidden until hit";
  events.clear();

  // The body and the bridge collider both touch it in the same step.
  Drive({0, 0, 4}, 40);
  // Two colliders touch the obstacle, but the first contact uses it up, so there is one event and
  // one loss of health.
  EXPECT_EQ(Count("onPlayerHitObstacle"), 1);
  EXPECT_EQ(player->CurrentHealth(), c.healthAfter);
  EXPECT_EQ(deaths, c.died ? 1 : 0);
  EXPECT_TRUE(obstacle->Used());
  EXPECT_FALSE(obstacle->Enabled());
  // The effect is left behind in the world, upright, and playing.
  EXPECT_EQ(splinters->Parent(), nullptr);
  EXPECT_TRUE(splinters->ActiveSelf());
  // The effect keeps its world position when detached: the obstacle at (0, 0, 3) plus the local
  // offset (0, 1, 0).
  EXPECT_NEAR(splinters->GetTransform().Position().y, 1.0f, 1e-5f);
  EXPECT_NEAR(splinters->GetTransform().Position().z, 3.0f, 1e-5f);
  // The identity rotation shows that the authored 45 degrees are dropped and not carried along.
  EXPECT_EQ(splinters->GetTransform().Rotation(), glm::quat(1, 0, 0, 0));
  // No value is sent to a marker through the character hooks on an obstacle hit.
  EXPECT_EQ(markers.size(), 0u);

  // Bumping it again does nothing.
  Drive({0, 0, -4}, 20);
  // The drive goes 1.6 units back and then up to 2.4 forward, so the player really reaches the
  // obstacle a second time.
  Drive({0, 0, 4}, 30);
  EXPECT_EQ(Count("onPlayerHitObstacle"), 1);
}

// With a ball damage of 7, health 20 falls to 13 whether the obstacle says 1 or 50. Health 5 stops
// at 0 instead of going to -2 and counts as a death, and an instant kill takes even 50 straight to
// 0.
INSTANTIATE_TEST_SUITE_P(
    Obstacle, ObstacleHits,
    ::testing::Values(
        // Every obstacle that does not kill costs BossBallDamage, whatever its own damage.
        HitCase{"SmallDamageCostsTheBallDamage", false, 1, 20, 20 - kBossBallDamage, false},
        HitCase{"LargeDamageCostsTheBallDamageToo", false, 50, 20, 20 - kBossBallDamage, false},
        HitCase{"TheLastHealthGoes", false, 1, 5, 0, true},
        HitCase{"InstantKill", true, 1, 50, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldScene, ObstaclesIgnoreEverythingButThePlayer) {
  BootWithPlayer();
  Obstacle* obstacle =
      Place("obstacle", ObstacleNode(false, 1), {10, 0, 3}).GetComponent<Obstacle>();
  // The ball starts at x = 10, well clear of the player, so any use of the obstacle could only
  // come from the ball. With gravity off it stays level with the obstacle.
  engine::GameObject& ball = Place("ball",
                                   {{"name", "Ball"},
                                    {"components",
                                     {{{"type", "Rigidbody"}, {"useGravity", false}},
                                      {{"type", "SphereCollider"}, {"radius", 0.5}}}}},
                                   {10, 0, 0});
  for (int i = 0; i < 40; ++i) {
    // The velocity is set again each frame. In 40 frames the ball could travel 3.2 units, while
    // its surface meets the obstacle's near face at 2.5 after only 2.
    ball.GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, 4});
    Step();
  }
  EXPECT_FALSE(obstacle->Used());
  EXPECT_EQ(Count("onPlayerHitObstacle"), 0);
}

TEST_F(WorldScene, ObstacleGoesTheDelayAfterTheHit) {
  BootWithPlayer();
  Obstacle* obstacle = Place("obstacle", ObstacleNode(false, 1, /*destroyOnHit=*/true), {0, 0, 3})
                           .GetComponent<Obstacle>();
  // The references turn false once their target is destroyed. The raw obstacle pointer must not be
  // used after the delay has run out.
  engine::Ref<engine::GameObject> splinters(obstacle->hitParticleEffect.Get());
  engine::Ref<Obstacle> obstacleRef(obstacle);
  int framesToHit = 0;
  // The loop stops on the very frame of the hit, so the delay is timed from there. The limit of 60
  // frames keeps a missed hit from looping forever.
  while (!obstacle->Used() && framesToHit < 60) {
    Drive({0, 0, 4}, 1);
    ++framesToHit;
  }
  ASSERT_TRUE(obstacle->Used());
  Step(20);  // 0.4 s
  EXPECT_TRUE(obstacleRef);
  // Ten more steps bring the time since the hit to 0.6 s, past the delay of 0.5 s.
  Step(10);
  EXPECT_FALSE(obstacleRef);
  EXPECT_TRUE(splinters) << "the detached effect stays";
}

struct DamageCase {
  int damage;
  bool isBossBall;
  double multiplier;
  int expected;
};

// Damage is worked out from the fields and the global multiplier alone, so no scene is needed.
// Halves go to the even neighbour, a product too large for an int is capped, and a multiplier that
// is not a number gives 0.
TEST(ObstacleDamage, BossBallsScaleByTheRemoteMultiplier) {
  const DamageCase cases[] = {
      {3, false, 1.5, 3},  // not a ball: the plain damage
      {3, true, 1.5, 4},   // 4.5 rounds to even
      {5, true, 1.5, 8},   // 7.5 rounds to even
      {2, true, 0.0, 0},          {2, true, 1e12, std::numeric_limits<int>::max()},  // saturates
      {2, true, std::nan(""), 0},
  };
  for (const DamageCase& c : cases) {
    game::DVR::BOSS_BALLS_DAMAGE_MULTIPLIER = c.multiplier;
    Obstacle obstacle;
    obstacle.damage = c.damage;
    obstacle.isBossBall = c.isBossBall;
    EXPECT_EQ(obstacle.Damage(), c.expected) << c.damage << " x " << c.multiplier;
  }
  // The multiplier is global and would leak into later tests. The checks in the loop are not
  // fatal, so this line is reached even when one fails.
  game::DVR::Reset();
}

// --- Missiles ---

class MissileScene : public WorldScene {
 public:
  // A missile takes its route from the scene's runner segment, so this has to run before Launch. A
  // failed ASSERT here only leaves this helper; the calling test carries on.
  void BootRunner() {
    BootWithPlayer();
    Place("runner",
          {{"name", "Runner"},
           {"components", {{{"type", "RunnerSegment"}, {"runnerPathSpline", "Path"}}}},
           {"children",
            {{{"name", "Path"},
              {"components",
               {{{"type", "SplineComponent"},
                 {"points", {{0, 0, 0}, {0, 0, 40}}},
                 {"curve", "Linear"}}}}},
             {{"name", "Ground"}, {"components", {{{"type", "RunnerGround"}}}}}}}},
          {0, 0, 0});
    runner = game::RunnerSegment::SceneInstance();
    ASSERT_NE(runner, nullptr);
    // 5 units from the start of the 40-unit path.
    ASSERT_NEAR(runner->BossBallsDestroySplinePercentage(), 0.125, 1e-3);
  }

  // The body is kinematic, so physics does not push it and the missile's own movement decides
  // where it goes. It can remove itself, so a test that steps past that point should hold a Ref
  // and not the returned reference.
  game::Missile& Launch(glm::vec3 at) {
    engine::GameObject& object = Place("missile",
                                       {{"name", "Missile"},
                                        {"components",
                                         {{{"type", "Missile"}},
                                          {{"type", "Rigidbody"}, {"isKinematic", true}},
                                          {{"type", "SphereCollider"}, {"radius", 0.5}}}}},
                                       at);
    return *object.GetComponent<game::Missile>();
  }

  game::RunnerSegment* runner = nullptr;
};

TEST_F(MissileScene, RollsBackFromTheFarEndKeepingItsOffsetAndHeight) {
  BootRunner();
  // The player is moved well off the path so that no touch can end the roll early.
  player->GetTransform().SetPosition({-20, 0, 0});
  // Only the sideways offset of 2 and the height of 0.5 survive from this position; the z of 35 is
  // replaced by the path's end at 40.
  game::Missile& missile = Launch({2, 0.5f, 35});
  Step(2);
  EXPECT_FLOAT_EQ(missile.SpineHorizontalOffset(), 2.0f);
  const glm::vec3 p = missile.GetTransform().Position();
  EXPECT_NEAR(p.x, 2.0f, 1e-4f);
  EXPECT_NEAR(p.y, 0.5f, 1e-5f);
  EXPECT_NEAR(p.z, 40.0f, 1e-3f) << "placed at the path's far end";
  // Then back 10 units a second, 0.2 a step, to the destroy point at 5.
  engine::Ref<game::Missile> missileRef(&missile);
  // 170 steps of 0.2 are 34 units, from 40 down to 6. The next ten would reach 4 and so cross the
  // destroy point at 5.
  Step(170);
  ASSERT_TRUE(missileRef);
  EXPECT_NEAR(missile.GetTransform().Position().z, 6.0f, 1e-3f);
  Step(10);
  EXPECT_FALSE(missileRef) << "removed at the destroy point without a hit";
  EXPECT_EQ(Count("onBossBallHitPlayer"), 0);
}

TEST_F(MissileScene, HitsThePlayerOnlyDuringTheBridgePhase) {
  BootRunner();
  player->GetTransform().SetPosition({0, 0, 30});
  game::Missile& outside = Launch({0, 0, 38});
  // Sixty steps are 12 units, taking the missile from 40 to about 28, past the player at 30.
  Step(60);
  EXPECT_FALSE(outside.Used()) << "outside the bridge phase a touch does nothing";
  EXPECT_EQ(Count("onBossBallHitPlayer"), 0);

  runnerState = true;
  // The first missile is still rolling along x = 0, so the second round moves to x = 3 to keep the
  // two apart.
  player->GetTransform().SetPosition({3, 0, 30});
  engine::Ref<game::Missile> inside(&Launch({3, 0, 38}));
  Step(60);
  EXPECT_FALSE(inside) << "used on the player and gone";
  EXPECT_EQ(Count("onBossBallHitPlayer"), 1);
  EXPECT_EQ(player->CurrentHealth(), 1) << "a missile itself costs no health";
}

TEST_F(MissileScene, GoesWhenTheBossFightStarts) {
  BootRunner();
  game::Missile& missile = Launch({2, 0, 35});
  Step();
  // No step follows, so the missile has to be marked as destroyed during the event itself.
  hub->onBossFightStarted.Invoke();
  EXPECT_TRUE(missile.IsDestroyed());
}

TEST_F(WorldScene, MissileWithoutARunnerPathStaysPutWithAnError) {
  BootWithPlayer();
  engine::GameObject& object =
      Place("missile", {{"name", "Lost"}, {"components", {{{"type", "Missile"}}}}}, {5, 0, 5});
  Step(3);
  // The comparison is exact because a missile with no path must not move at all, not even by a
  // rounding error.
  EXPECT_EQ(object.GetTransform().Position(), glm::vec3(5, 0, 5));
  EXPECT_EQ(TakeErrors(),
            std::vector<std::string>{
                "world: missile \"Lost\" found no runner path; it stays where it is"});
}

// --- Hazard volumes ---

TEST_F(WorldScene, InstantKillVolumeKillsOnceWithoutTouchingHealth) {
  BootWithPlayer();
  player->SetCurrentHealth(20);
  int deaths = 0;
  player->onCharacterDied.AddListener(hub, [&] { ++deaths; });
  engine::GameObject& volume =
      Place("kill",
            {{"name", "Water"},
             {"components",
              {{{"type", "InstantKillTrigger"}}, {{"type", "BoxCollider"}, {"size", {10, 2, 2}}}}}},
            {0, 0, 6});
  // The node does not ask for a trigger; the InstantKillTrigger component turns its collider into
  // one.
  EXPECT_TRUE(volume.GetComponent<engine::BoxCollider>()->isTrigger);
  // The wide highlight volume reaching it is not the character entering it.
  Drive({0, 0, 4}, 35);  // z = 2.8: the volume's near face at 5 is within 3
  EXPECT_EQ(deaths, 0);
  // Another 2.4 units bring the character to about z = 5.2, inside the volume that spans 5 to 7.
  Drive({0, 0, 4}, 30);
  EXPECT_EQ(deaths, 1) << "one death for all of the character's colliders";
  // The volume reports a death without taking health, unlike an instant kill obstacle, which
  // leaves 0.
  EXPECT_EQ(player->CurrentHealth(), 20);
  // Out and in again: a second death.
  Drive({0, 0, -4}, 60);
  Drive({0, 0, 4}, 60);
  EXPECT_EQ(deaths, 2);
}

TEST_F(WorldScene, JumpVolumesAreTriggers) {
  BootWithPlayer();
  engine::GameObject& volume = Place("jump", {{"name", "Pad"},
                                              {"components",
                                               {{{"type", "JumpTrigger"}, {"jumpMultiplier", 2.5}},
                                                {{"type", "BoxCollider"}},
                                                {{"type", "SphereCollider"}}}}});
  // Both colliders are checked, since converting only the first one found would leave the other
  // solid.
  for (auto* collider : volume.GetComponents<engine::Collider>()) EXPECT_TRUE(collider->isTrigger);
  EXPECT_FLOAT_EQ(volume.GetComponent<game::JumpTrigger>()->JumpMultiplier(), 2.5f);
}

}  // namespace
}  // namespace world_test
