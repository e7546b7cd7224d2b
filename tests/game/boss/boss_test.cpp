// The boss: health, its punch timer, the launch and the final-tap pushes,
// landing and floating.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "game/boss/boss_water_floating.h"
#include "game/boss/water_collider.h"
#include "tests/game/boss/boss_fixture.h"

namespace boss_test {
namespace {

using BossTest = BossScene;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(BossTest, CreationMakesTheRagdollKinematicWithoutCollidersOnTheBossLayer) {
  Boot();
  const int bossLayer = engine->Layers().NameToLayer("Boss");
  ASSERT_EQ(boss->RagdollRigidbodies().size(), 2u);
  for (const auto& body : boss->RagdollRigidbodies()) EXPECT_TRUE(body->isKinematic);
  ASSERT_EQ(boss->RagdollColliders().size(), 2u);
  for (const auto& collider : boss->RagdollColliders()) EXPECT_FALSE(collider->Enabled());
  EXPECT_EQ(boss->Owner().layer, bossLayer);
  EXPECT_EQ(Tail()->Owner().layer, bossLayer);
  EXPECT_TRUE(boss->animator->Enabled());
  EXPECT_EQ(boss->Name(), "boss_test");
  // Formatted rather than "<" + std::string, on which GCC 12 at -O3 warns
  // falsely (-Wrestrict).
  EXPECT_EQ(boss->Name([](std::string_view key) { return fmt::format("<{}>", key); }),
            "<boss_test>");
  EXPECT_EQ(boss->Health(), 100);  // its first frame filled the health bar
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(BossTest, HealthIsClampedToTheBossHealthAndAnnouncedOnEveryAssignment) {
  Boot();
  struct Case {
    int assigned;
    int stored;
  };
  const Case cases[] = {{-5, 0}, {150, 100}, {40, 40}, {40, 40}, {100, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assigned);
    const int before = Count("onBossHealthUpdated");
    boss->SetHealth(c.assigned);
    EXPECT_EQ(boss->Health(), c.stored);
    EXPECT_EQ(Count("onBossHealthUpdated"), before + 1);
  }
}

TEST_F(BossTest, ThePlayersPunchesLowerTheBossThroughTheCharacterHook) {
  Boot();
  StartFight(50);  // level 3: 15 per punch
  Tap();
  EXPECT_EQ(boss->Health(), 100 - kLevel3DamagePerPunch);
  EXPECT_EQ(Count("onBossGotPunched"), 1);
}

// The boss's punch lands BOSS_PUNCH_DELAY seconds after the fight starts
// plus the punch animation's way to its impact; the next one follows the
// delay after the animator is back in idle. Each costs the level's damage:
// the authored value times BOSS_PUNCH_POWER_MULTIPLIER, halves to even.
TEST_F(BossTest, TheBossPunchesOnItsTimerForTheLevelsRoundedDamage) {
  struct Case {
    int perPunch;
    double multiplier;
    int damage;
  };
  const Case cases[] = {{3, 1.0, 3}, {3, 1.5, 4}, {5, 1.5, 8}, {2, 1.25, 2}, {7, 0.5, 4}};
  constexpr double kDelay = 1.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.perPunch << " x " << c.multiplier);
    options.bossDamagePerPunch = c.perPunch;
    game::DVR::BOSS_PUNCH_POWER_MULTIPLIER = c.multiplier;
    game::DVR::BOSS_PUNCH_DELAY = kDelay;
    Boot();
    StartFight(50);
    const double start = engine->GetTime().time;
    std::vector<double> hits;
    const int punchedBefore = Count("onCharacterGotPunched");
    int health = character->CurrentHealth();
    for (int frame = 0; frame < 200 && hits.size() < 2; ++frame) {
      Step();
      if (character->CurrentHealth() != health) {
        EXPECT_EQ(health - character->CurrentHealth(), c.damage);
        health = character->CurrentHealth();
        hits.push_back(engine->GetTime().time - start);
      }
    }
    ASSERT_EQ(hits.size(), 2u);
    const double slack = 5.0 * kFrame;  // each wait ends on a frame
    EXPECT_NEAR(hits[0], kDelay + kPunchImpact, slack);
    EXPECT_NEAR(hits[1], kDelay + kPunchLength + kDelay + kPunchImpact, slack);
    EXPECT_EQ(Count("onCharacterGotPunched"), punchedBefore + 2);
    Shutdown();
  }
}

TEST_F(BossTest, WithFightDamageOffThePunchStillLandsButCostsNothing) {
  options.turnOffBossFightDamage = true;
  game::DVR::BOSS_PUNCH_DELAY = 0.2;
  Boot();
  StartFight(50);
  ASSERT_TRUE(StepUntil([this] { return Count("onCharacterGotPunched") > 0; }, 120));
  EXPECT_EQ(character->CurrentHealth(), 50);
  // Nor do the player's punches hurt the boss; the kick still does.
  Tap();
  EXPECT_EQ(boss->Health(), 100);
  character->OnKickSlowMotionEndPointReached();
  EXPECT_EQ(boss->Health(), 100 - kLevel3DamagePerPunch);
}

TEST_F(BossTest, TheBossStopsPunchingOnceTheFightStateIsDisabled) {
  game::DVR::BOSS_PUNCH_DELAY = 0.2;
  Boot();
  StartFight(50);
  ASSERT_TRUE(StepUntil([this] { return Count("onCharacterGotPunched") == 1; }, 120));
  fight->SetEnabled(false);
  Step(180);
  EXPECT_EQ(Count("onCharacterGotPunched"), 1);
  EXPECT_FALSE(boss->ShouldPunch());
}

// Launch power and the player's health set the launch: min to max force by
// the power (clamped), times min(health, MaxHealth) / MaxHealth, times the
// character's launch force multiplier (1.5 here).
TEST_F(BossTest, LaunchForceFollowsThePowerAndThePlayersHealth) {
  Boot();
  struct Case {
    float power;
    int health;
    glm::vec3 force;
  };
  const Case cases[] = {
      {0.0f, kMaxHealth, glm::vec3(0, 30, 40) * 1.5f},
      {1.0f, kMaxHealth, glm::vec3(0, 90, 220) * 1.5f},
      {0.5f, kMaxHealth, glm::vec3(0, 60, 130) * 1.5f},
      {0.5f, kMaxHealth / 2, glm::vec3(0, 60, 130) * 0.5f * 1.5f},
      {1.09f, kMaxHealth, glm::vec3(0, 90, 220) * 1.5f},  // one tap past full
      {-0.2f, kMaxHealth, glm::vec3(0, 30, 40) * 1.5f},
      {0.25f, 15, glm::vec3(0, 45, 85) * 0.25f * 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "power " << c.power << ", health " << c.health);
    character->SetCurrentHealth(c.health);
    ExpectNear(boss->LaunchForce(c.power), c.force);
  }
}

TEST_F(BossTest, PushBackLaunchesEveryBodyAlongTheExitOnce) {
  options.exitYaw = 90.0f;  // the exit, and the blocks behind it, point along +X
  Boot();
  StartFight(kMaxHealth);
  physics->SetGravity(glm::vec3(0.0f));
  boss->PushBack(1.0f);
  EXPECT_TRUE(boss->IsFalling());
  EXPECT_FALSE(boss->animator->Enabled());
  for (const auto& body : boss->RagdollRigidbodies()) EXPECT_FALSE(body->isKinematic);
  for (const auto& collider : boss->RagdollColliders()) EXPECT_TRUE(collider->Enabled());
  EXPECT_EQ(Count("onBossPushedBack"), 1);

  Step(1, 0.02f);                                    // one physics step
  const glm::vec3 impulse = glm::vec3(330, 135, 0);  // (0, 135, 330) turned onto +X
  ExpectNear(Body()->Velocity(), impulse / kBodyMass, 1e-2f);
  ExpectNear(Tail()->Velocity(), impulse / kTailMass, 1e-2f);

  boss->PushBack(1.0f);
  Step(1, 0.02f);
  ExpectNear(Body()->Velocity(), impulse / kBodyMass, 1e-2f);
  EXPECT_EQ(Count("onBossPushedBack"), 1);
}

// BossKickForce is built from the remote values as (X, Y, Z), though they
// are declared Z, Y, X.
TEST_F(BossTest, FinalTapPushesByTheKickForceInXYZOrder) {
  game::DVR::BOSS_KICK_FORCE_X = 4;
  game::DVR::BOSS_KICK_FORCE_Y = 6;
  game::DVR::BOSS_KICK_FORCE_Z = 8;
  Boot();
  StartFight(kMaxHealth);
  physics->SetGravity(glm::vec3(0.0f));
  boss->PushBack(0.0f);
  Step(1, 0.02f);
  const glm::vec3 before = Body()->Velocity();

  boss->ApplyFinalTapForce(false);
  EXPECT_NE(engine->Scenes().ActiveScene()->Find("FinalTap"), nullptr);
  Step(1, 0.02f);
  ExpectNear(Body()->Velocity() - before, glm::vec3(4, 6, 8) / kBodyMass, 1e-2f);
  EXPECT_EQ(Count("onBossFinalTapReceived"), 0);

  boss->ApplyFinalTapForce(true);
  EXPECT_EQ(Count("onBossFinalTapReceived"), 1);
}

// How the launched boss comes down: sinking below -1.5 splashes; touching a
// water collider lands without the splash; a boss that never left the arena
// lands 3 seconds after the launch; one past the exit above the water keeps
// flying. A landing restores normal gravity and starts the floating.
TEST_F(BossTest, TheLaunchedBossLandsInTheWaterOrOnTheArena) {
  enum class Path { Sinks, TouchesWater, StaysOnArena, FliesOn };
  struct Case {
    const char* name;
    Path path;
    bool lands;
    bool splash;
  };
  const Case cases[] = {{"sinks below -1.5", Path::Sinks, true, true},
                        {"touches the water collider", Path::TouchesWater, true, false},
                        {"stays on the arena", Path::StaysOnArena, true, false},
                        {"flies on past the exit", Path::FliesOn, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game::DVR::BOSS_PUNCH_DELAY = 0.05;
    Boot();
    StartFight(50);
    Launch();
    ASSERT_TRUE(StepUntil([this] { return !boss->ShouldPunch(); }));
    EXPECT_EQ(physics->Gravity(), glm::vec3(0.0f, -12.0f, 0.0f));
    physics->SetGravity(glm::vec3(0.0f));
    for (const auto& body : boss->RagdollRigidbodies()) body->SetVelocity(glm::vec3(0.0f));
    engine::Transform& root = Body()->GetTransform();
    switch (c.path) {
      case Path::Sinks:
        root.SetPosition({0.0f, -2.0f, 20.0f});
        break;
      case Path::TouchesWater: {
        root.SetPosition({0.0f, 3.0f, 20.0f});
        engine::GameObject& water = engine->CreateGameObject("WaterSurface");
        water.GetTransform().SetPosition({0.0f, 3.0f, 20.0f});
        auto& box = water.AddComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {4.0f, 1.0f, 4.0f};
        water.AddComponent<game::WaterCollider>();
        break;
      }
      case Path::StaysOnArena:
        root.SetPosition({0.0f, 3.0f, 6.0f});
        break;
      case Path::FliesOn:
        root.SetPosition({0.0f, 3.0f, 20.0f});
        break;
    }
    Step(2);
    if (c.path == Path::StaysOnArena) {
      EXPECT_EQ(Count("onBossHitWater"), 0) << "before 3 seconds";
      Step(180);
    }
    if (c.path == Path::FliesOn) Step(240);

    EXPECT_EQ(Count("onBossHitWater"), c.lands ? 1 : 0);
    EXPECT_EQ(Count("onBossHitWaterEffectsPlayPointReached"), c.splash ? 1 : 0);
    EXPECT_EQ(boss->Enabled(), !c.lands);
    EXPECT_EQ(boss->GetComponent<game::BossWaterFloating>() != nullptr, c.lands);
    EXPECT_EQ(fight->HasBossHitWater(), c.lands);
    if (c.lands) {
      EXPECT_EQ(physics->Gravity(), glm::vec3(0.0f, -9.81f, 0.0f));
    }
    Shutdown();
  }
}

TEST_F(BossTest, ABossThatNothingSawComeDownCountsAsLandedAfterTenSeconds) {
  game::DVR::BOSS_PUNCH_DELAY = 0.05;
  Boot();
  StartFight(50);
  Launch();
  ASSERT_TRUE(StepUntil([this] { return !boss->ShouldPunch(); }));
  physics->SetGravity(glm::vec3(0.0f));
  for (const auto& body : boss->RagdollRigidbodies()) body->SetVelocity(glm::vec3(0.0f));
  Body()->GetTransform().SetPosition({0.0f, 3.0f, 20.0f});  // at rest past the exit, dry
  Step(540);
  EXPECT_EQ(Count("onBossHitWater"), 0);
  Step(120);
  EXPECT_EQ(Count("onBossHitWater"), 1);
  EXPECT_TRUE(capture->Contains("no water contact"));
}

TEST_F(BossTest, AScheduledPunchHoldsTheLandingBackUntilItIsDue) {
  game::DVR::BOSS_PUNCH_DELAY = 2.0;
  Boot();
  StartFight(50);
  Launch();
  ASSERT_TRUE(boss->ShouldPunch());
  physics->SetGravity(glm::vec3(0.0f));
  for (const auto& body : boss->RagdollRigidbodies()) body->SetVelocity(glm::vec3(0.0f));
  Body()->GetTransform().SetPosition({0.0f, -2.0f, 20.0f});
  Step(10);
  EXPECT_EQ(Count("onBossHitWater"), 0);
  ASSERT_TRUE(StepUntil([this] { return !boss->ShouldPunch(); }, 180));
  EXPECT_EQ(Count("onBossHitWater"), 0) << "the landing tests start the frame after";
  Step();
  EXPECT_EQ(Count("onBossHitWater"), 1);
}

TEST_F(BossTest, AfterAnIslandUnlockBeganTheBossLandsWithoutReportingTheWater) {
  game::DVR::BOSS_PUNCH_DELAY = 0.05;
  Boot();
  StartFight(50);
  Launch();
  ASSERT_TRUE(StepUntil([this] { return !boss->ShouldPunch(); }));
  hub->onIslandUnlockTimeToUnlock.Invoke(nullptr);
  physics->SetGravity(glm::vec3(0.0f));
  Body()->GetTransform().SetPosition({0.0f, -2.0f, 20.0f});
  Step(2);
  EXPECT_FALSE(boss->Enabled());
  EXPECT_NE(boss->GetComponent<game::BossWaterFloating>(), nullptr);
  EXPECT_EQ(Count("onBossHitWater"), 0);
}

TEST_F(BossTest, TheLandedBossIsPushedUpBelowTheWaterAndCappedAboveIt) {
  game::DVR::BOSS_PUNCH_DELAY = 0.05;
  Boot();
  StartFight(50);
  Launch();
  ASSERT_TRUE(StepUntil([this] { return !boss->ShouldPunch(); }));
  physics->SetGravity(glm::vec3(0.0f));
  for (const auto& body : boss->RagdollRigidbodies()) body->SetVelocity(glm::vec3(0.0f));
  Body()->GetTransform().SetPosition({0.0f, -2.0f, 20.0f});
  Step(2);
  auto* floating = boss->GetComponent<game::BossWaterFloating>();
  ASSERT_NE(floating, nullptr);
  physics->SetGravity(glm::vec3(0.0f));  // the landing put gravity back; keep the pushes alone
  const float push = 30.0f / kBodyMass * 0.02f;  // 30 N on 2 kg over one step

  // Sinking fast before it ever rose: slowed a fifth of the way to 7.5 m/s,
  // and pushed up, being below the water plane.
  Body()->SetVelocity({0.0f, -20.0f, 0.0f});
  Step(1, 0.02f);
  EXPECT_NEAR(Body()->Velocity().y, -20.0f + 0.2f * 12.5f + push, 1e-3f);
  EXPECT_FALSE(floating->HasGoneUp());

  Body()->SetVelocity(glm::vec3(0.0f));
  Step(1, 0.02f);
  EXPECT_NEAR(Body()->Velocity().y, push, 1e-3f);
  Step(1, 0.02f);
  EXPECT_TRUE(floating->HasGoneUp());

  // Above the water plane, rising faster than 5 m/s is cut to 5 m/s; the
  // other axes keep their speed (no more slowing once it has gone up).
  Body()->GetTransform().SetPosition({0.0f, 1.0f, 20.0f});
  Body()->SetVelocity({1.0f, 9.0f, 0.0f});
  Step(1, 0.02f);
  EXPECT_NEAR(Body()->Velocity().y, 5.0f, 1e-3f);
  EXPECT_NEAR(Body()->Velocity().x, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace boss_test
