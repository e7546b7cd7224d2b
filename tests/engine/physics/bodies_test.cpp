// Rigidbody motion: forces, explosions, kinematic bodies, gravity, constraints.
#include <cmath>

#include <gtest/gtest.h>

#include "tests/engine/physics/physics_test_support.h"

namespace physics_test {
namespace {

using engine::ForceMode;
using engine::Rigidbody;

// Steps a small scene and compares the velocities and positions of its bodies with values worked
// out by hand. A test typically builds a body, changes a field or queues a force, runs Steps and
// reads the result back through the Rigidbody or its transform. Forces and field changes count
// from the next step, so their checks come after Steps. Tests that loop over cases share one
// scene, so each round destroys its objects and steps once before the next begins. The expected
// values assume that Steps advances by this step length.
constexpr float kStep = 0.02f;

class Bodies : public PhysicsScene {
 protected:
  // Gravity is off so that velocity changes only through what the test does. Several expected
  // values below divide by the default 2 kg, so changing it breaks them. The component is
  // dereferenced unchecked, which relies on Ball adding a Rigidbody by default.
  Rigidbody& FloatingBall(glm::vec3 at, float mass = 2.0f) {
    GameObject& ball = Ball("Ball", at);
    auto& rb = *ball.GetComponent<Rigidbody>();
    rb.mass = mass;
    rb.useGravity = false;
    return rb;
  }
};

struct ForceCase {
  const char* name;
  ForceMode mode;
  glm::vec3 applied;
  glm::vec3 velocityAfterOneStep;  // for a 2 kg ball at rest, no gravity
};

TEST_F(Bodies, ForceModesChangeVelocityAsDocumented) {
  // Only the first two modes scale with the step and only force and impulse divide by mass: 100 /
  // 2 * 0.02 gives 1 m/s, 10 * 0.02 gives 0.2, 6 / 2 gives 3, and -4 stays -4.
  const ForceCase cases[] = {
      {"force: F / m * dt", ForceMode::Force, {100, 0, 0}, {100 / 2.0f * kStep, 0, 0}},
      {"acceleration: a * dt", ForceMode::Acceleration, {0, 10, 0}, {0, 10 * kStep, 0}},
      {"impulse: J / m", ForceMode::Impulse, {0, 0, 6}, {0, 0, 3}},
      {"velocity change: as given", ForceMode::VelocityChange, {-4, 0, 0}, {-4, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody& rb = FloatingBall({0, 10, 0});
    rb.AddForce(c.applied, c.mode);
    EXPECT_EQ(rb.Velocity(), glm::vec3(0.0f)) << "applied at the next step";
    Steps(1);
    EXPECT_NEAR(rb.Velocity().x, c.velocityAfterOneStep.x, 1e-4f);
    EXPECT_NEAR(rb.Velocity().y, c.velocityAfterOneStep.y, 1e-4f);
    EXPECT_NEAR(rb.Velocity().z, c.velocityAfterOneStep.z, 1e-4f);
    Steps(1);  // a one-step force is not applied again
    EXPECT_NEAR(glm::length(rb.Velocity()), glm::length(c.velocityAfterOneStep), 1e-4f);
    // The next case puts its ball at the same point, so this one must be gone first or the two
    // would collide and spoil the velocities.
    engine.Destroy(rb.Owner());
    Steps(1);
  }
}

TEST_F(Bodies, VelocitySetByCodeReadsBackAndMovesTheBody) {
  Rigidbody& rb = FloatingBall({0, 10, 0});
  rb.SetVelocity({3, 0, 4});
  glm::vec3 v = rb.Velocity();
  v.x = 0;
  rb.SetVelocity(v);  // a read-modify-write before the step keeps both edits
  EXPECT_EQ(rb.Velocity(), glm::vec3(0, 0, 4));
  Steps(10);
  // 4 m/s over ten steps of 0.02 s is 0.8 m. The x check below shows that the overwritten 3 m/s
  // never moved the body.
  EXPECT_NEAR(rb.Owner().GetTransform().Position().z, 4 * 10 * kStep, 1e-3f);
  EXPECT_NEAR(rb.Owner().GetTransform().Position().x, 0.0f, 1e-6f);
}

TEST_F(Bodies, NonFiniteInputIsRefusedWithAWarning) {
  engine::LogCapture capture(engine.GetLog());
  Rigidbody& rb = FloatingBall({0, 10, 0});
  // A known good velocity comes first, so the exact comparison after the step shows that neither
  // bad input replaced it or added to it.
  rb.SetVelocity({1, 0, 0});
  rb.SetVelocity({std::nanf(""), 0, 0});
  rb.AddForce({INFINITY, 0, 0}, ForceMode::Impulse);
  Steps(1);
  EXPECT_EQ(rb.Velocity(), glm::vec3(1, 0, 0));
  EXPECT_TRUE(capture.Contains("not finite"));
}

TEST_F(Bodies, ExplosionPushesBodiesAwayWeakerWithDistanceAndNotBeyondItsRadius) {
  // Distances from the centre are 1, 3, 6 and 0 against a radius of 5. The first two balls get 16
  // and 8 m/s, the third lies outside, and the last has no direction away from the centre, so it
  // needs a rule of its own.
  Rigidbody& nearBall = FloatingBall({1, 0, 0});
  Rigidbody& farBall = FloatingBall({0, 0, -3});
  Rigidbody& outside = FloatingBall({0, 6, 0});
  Rigidbody& atCenter = FloatingBall({0, 0, 0.0f}, 2.0f);
  atCenter.Owner().GetTransform().SetPosition({0, 0, 0});
  // All four are pushed before the single step, so no ball has moved when its distance is taken.
  for (Rigidbody* rb : {&nearBall, &farBall, &outside, &atCenter})
    rb->AddExplosionForce(40.0f, {0, 0, 0}, 5.0f, 0.0f, ForceMode::Impulse);
  Steps(1);
  // 40 * (1 - d / 5) / 2 kg, straight away from the centre.
  EXPECT_NEAR(nearBall.Velocity().x, 40 * 0.8f / 2, 1e-3f);
  EXPECT_NEAR(farBall.Velocity().z, -40 * 0.4f / 2, 1e-3f);
  EXPECT_EQ(outside.Velocity(), glm::vec3(0.0f));
  EXPECT_NEAR(atCenter.Velocity().y, 40.0f / 2, 1e-3f);  // right at the centre: thrown up
}

TEST_F(Bodies, UpwardsModifierLiftsWhatItPushes) {
  Rigidbody& rb = FloatingBall({2, 0, 0});
  // The modifier of 2 lowers the origin of the push to (0, -2, 0), so a ball at (2, 0, 0) is
  // pushed along (2, 2, 0). At a total of 10 m/s that is about 7.07 on x and on y.
  rb.AddExplosionForce(10.0f, {0, 0, 0}, 0.0f, 2.0f, ForceMode::VelocityChange);
  Steps(1);
  EXPECT_GT(rb.Velocity().x, 0.0f);
  EXPECT_NEAR(rb.Velocity().y, rb.Velocity().x, 1e-4f);   // from (0, -2, 0): 45 degrees up
  EXPECT_NEAR(glm::length(rb.Velocity()), 10.0f, 1e-3f);  // radius 0: full strength
}

TEST_F(Bodies, KinematicBodyFollowsItsTransformAndMovePositionPushes) {
  Ground();
  GameObject& pusher = Box("Pusher", {-3, 0.5f, 0}, {1, 1, 1}, BodyKind::Kinematic);
  GameObject& crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
  auto& kin = *pusher.GetComponent<Rigidbody>();
  Steps(5);
  // Moved by code: a teleport, no velocity.
  pusher.GetTransform().SetPosition({-3, 0.5f, 5});
  Steps(1);
  EXPECT_EQ(pusher.GetTransform().Position(), glm::vec3(-3, 0.5f, 5));
  EXPECT_EQ(kin.Velocity(), glm::vec3(0.0f));
  engine::RaycastHit hit;
  // The ray starts above the new place and points down, so a hit shows that the collider moved in
  // the physics world too and not just the transform.
  ASSERT_TRUE(physics->Raycast({-3, 5, 5}, {0, -1, 0}, 10, engine::kAllLayers, hit));
  EXPECT_EQ(hit.collider->Owner().Name(), "Pusher");
  // MovePosition sweeps it and shoves the crate along +x.
  pusher.GetTransform().SetPosition({-3, 0.5f, 0});
  // Sixty moves of 0.05 m carry the pusher from x = -3 to 0, at 0.05 / 0.02 = 2.5 m/s. Each target
  // builds on the transform, so the transform has to be up to date after every step.
  for (int i = 0; i < 60; ++i) {
    kin.MovePosition(pusher.GetTransform().Position() + glm::vec3(0.05f, 0, 0));
    Steps(1);
  }
  EXPECT_NEAR(pusher.GetTransform().Position().x, 0.0f, 1e-4f);
  EXPECT_NEAR(kin.Velocity().x, 0.05f / kStep, 1e-2f);
  // The pusher's front face ends at x = 0.5 and the crate is half a metre deep on each side of its
  // centre, so a shoved crate sits near x = 1 or beyond.
  EXPECT_GT(crate.GetTransform().Position().x, 0.9f);
}

TEST_F(Bodies, DynamicBodyMovedByCodeIsTeleportedAndKeepsItsVelocity) {
  Rigidbody& rb = FloatingBall({0, 0, 0});
  rb.SetVelocity({1, 0, 0});
  Steps(5);
  rb.Owner().GetTransform().SetPosition({50, 0, 0});
  Steps(1);
  // The step after the teleport still moves the body by its kept velocity: 1 m/s * 0.02 s past x =
  // 50.
  EXPECT_NEAR(rb.Owner().GetTransform().Position().x, 50 + kStep, 1e-4f);
  EXPECT_NEAR(rb.Velocity().x, 1.0f, 1e-6f);
}

TEST_F(Bodies, GravityChangedAtRunTimeReachesSleepingBodies) {
  Ground();
  GameObject& ball = Ball("Ball", {0, 0.5f, 0});
  auto& rb = *ball.GetComponent<Rigidbody>();
  Steps(150);  // three seconds at rest: asleep
  ASSERT_TRUE(rb.IsSleeping());
  // Gravity now points up, so the resting ball can only rise if the change wakes it. In 25 steps
  // (0.5 s) it gains about 4.9 m/s and 1.2 m, from 0.5 to about 1.7, which the limits below allow
  // for.
  physics->SetGravity({0, 9.81f, 0});
  EXPECT_EQ(physics->Gravity(), glm::vec3(0, 9.81f, 0));
  Steps(25);
  EXPECT_FALSE(rb.IsSleeping());
  EXPECT_GT(ball.GetTransform().Position().y, 1.5f);
  EXPECT_GT(rb.Velocity().y, 4.0f);
  // A body that opts out of gravity stays where it is.
  Rigidbody& floating = FloatingBall({5, 3, 0});
  // The world's gravity still points up here, so a body that wrongly took it would drift and fail
  // the exact comparison.
  Steps(25);
  EXPECT_EQ(floating.Owner().GetTransform().Position(), glm::vec3(5, 3, 0));
}

// Setting the world's gravity hands it to every body in Bullet, even to one
// that takes none; the same value set again must not either.
TEST_F(Bodies, GravitySetAgainLeavesBodiesThatTakeNoneWhereTheyAre) {
  Rigidbody& floating = FloatingBall({5, 3, 0});
  Rigidbody& held = FloatingBall({0, 3, 0});
  // This body asks for gravity but is kinematic, so it must hold still for a different reason than
  // the floating one.
  held.isKinematic = true;
  held.useGravity = true;
  Steps(5);
  // The first round sets the value already in force, the second a new one. The list is built
  // before the loop runs, so the first entry is the gravity from before either call.
  for (glm::vec3 g : {physics->Gravity(), glm::vec3(0, -20, 0)}) {
    SCOPED_TRACE(g.y);
    physics->SetGravity(g);
    Steps(10);
    EXPECT_EQ(floating.Owner().GetTransform().Position(), glm::vec3(5, 3, 0));
    EXPECT_EQ(floating.Velocity(), glm::vec3(0.0f));
    EXPECT_EQ(held.Owner().GetTransform().Position(), glm::vec3(0, 3, 0));
  }
}

// A body's fields changed after it has been stepping (and so after its
// properties were last given to Bullet) reach it at the next step.
TEST_F(Bodies, FieldsChangedWhileMovingTakeEffectAtTheNextStep) {
  struct Case {
    const char* name;
    void (*change)(Rigidbody&);
    // Gets the velocity from just before the change, so a check can compare speeds instead of
    // relying on fixed numbers.
    void (*check)(Rigidbody&, glm::vec3 velocityBefore);
  };
  const Case cases[] = {
      {"gravity off: the fall stops speeding up", [](Rigidbody& rb) { rb.useGravity = false; },
       [](Rigidbody& rb, glm::vec3 v) { EXPECT_NEAR(rb.Velocity().y, v.y, 1e-5f); }},
      {"drag: slowed", [](Rigidbody& rb) { rb.drag = 10.0f; },
       [](Rigidbody& rb, glm::vec3 v) { EXPECT_GT(rb.Velocity().y, v.y); }},
      {"kinematic: held still", [](Rigidbody& rb) { rb.isKinematic = true; },
       [](Rigidbody& rb, glm::vec3) { EXPECT_EQ(rb.Velocity(), glm::vec3(0.0f)); }},
      {"frozen height", [](Rigidbody& rb) { rb.constraints.freezePositionY = true; },
       [](Rigidbody& rb, glm::vec3) { EXPECT_EQ(rb.Velocity().y, 0.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody& rb = FloatingBall({0, 50, 0});
    rb.useGravity = true;
    Steps(10);
    glm::vec3 before = rb.Velocity();
    // Ten steps of normal gravity give about -1.96 m/s. Without a real fall, the checks for a
    // stopped or slowed body would prove nothing.
    ASSERT_LT(before.y, -1.0f);
    c.change(rb);
    // Three more steps of gravity would add about 0.6 m/s, far more than the tolerance of the
    // gravity case. With drag 10 a step divides the speed by 1.2, which takes off more than
    // gravity adds.
    Steps(3);
    c.check(rb, before);
    engine.Destroy(rb.Owner());
    Steps(1);
  }
}

TEST_F(Bodies, SleepAndWakeUpOnRequest) {
  Rigidbody& rb = FloatingBall({0, 5, 0});
  rb.useGravity = true;
  Steps(2);
  rb.Sleep();
  EXPECT_TRUE(rb.IsSleeping());
  Steps(10);
  // Measured after ten steps asleep, as the height that the woken ball has to fall below.
  float y = rb.Owner().GetTransform().Position().y;
  EXPECT_TRUE(rb.IsSleeping());
  // Two steps of falling had given the ball some speed, so zero shows that sleep dropped it.
  EXPECT_EQ(rb.Velocity(), glm::vec3(0.0f));
  rb.WakeUp();
  Steps(5);
  EXPECT_LT(rb.Owner().GetTransform().Position().y, y);
}

TEST_F(Bodies, FrozenAxesDoNotMoveOrTurn) {
  Ground();
  GameObject& ball = Ball("Ball", {0, 3, 0});
  auto& rb = *ball.GetComponent<Rigidbody>();
  rb.constraints.freezePositionY = true;
  rb.constraints.freezeRotationX = rb.constraints.freezeRotationY = rb.constraints.freezeRotationZ =
      true;
  // The downward part must be cancelled by the frozen height, while the free x axis keeps its 1
  // m/s and covers 0.4 m in 20 steps. The torque below tests the frozen rotation in the same way.
  rb.SetVelocity({1, -5, 0});
  rb.AddTorque({0, 0, 10}, ForceMode::Impulse);
  Steps(20);
  EXPECT_EQ(ball.GetTransform().Position().y, 3.0f);
  EXPECT_NEAR(ball.GetTransform().Position().x, 20 * kStep, 1e-4f);
  EXPECT_EQ(ball.GetTransform().Rotation(), glm::quat(1, 0, 0, 0));
  // Lifting the freeze lets it fall.
  rb.constraints = engine::RigidbodyConstraints::None();
  // A fall of 0.4 s covers about 0.8 m, which takes the ball from 3 to roughly 2.2.
  Steps(20);
  EXPECT_LT(ball.GetTransform().Position().y, 2.5f);
}

TEST_F(Bodies, DragSlowsByOneOverOnePlusDragPerStep) {
  Rigidbody& rb = FloatingBall({0, 0, 0});
  rb.drag = 5.0f;
  rb.SetVelocity({10, 0, 0});
  Steps(10);
  // Each step divides the speed by 1 + 5 * 0.02 = 1.1, so ten steps leave about 3.86 of the 10
  // m/s.
  EXPECT_NEAR(rb.Velocity().x, 10.0f * std::pow(1.0f / (1.0f + 5.0f * kStep), 10.0f), 1e-3f);
}

TEST_F(Bodies, TurningKinematicOffHandsTheBodyToPhysics) {
  GameObject& part = Ball("Part", {0, 5, 0}, BodyKind::Kinematic);
  auto& rb = *part.GetComponent<Rigidbody>();
  Steps(10);
  EXPECT_EQ(part.GetTransform().Position().y, 5.0f);
  rb.isKinematic = false;
  // Queued before any step has seen the kinematic flag change, so the switch must take effect
  // before the impulse is applied, or the push would be lost.
  rb.AddForce({0, 0, 10}, ForceMode::Impulse);
  Steps(10);
  EXPECT_LT(part.GetTransform().Position().y, 5.0f);
  EXPECT_GT(part.GetTransform().Position().z, 1.0f);
}

TEST_F(Bodies, ContinuousDetectionStopsAFastBallAThinWallLetsThrough) {
  for (auto mode :
       {engine::CollisionDetectionMode::Discrete, engine::CollisionDetectionMode::Continuous}) {
    bool continuous = mode == engine::CollisionDetectionMode::Continuous;
    SCOPED_TRACE(continuous ? "continuous" : "discrete");
    GameObject& wall = Box("Wall", {0, 0, 5}, {4, 4, 0.1f});
    Rigidbody& rb = FloatingBall({0, 0, 0}, 1.0f);
    // The wall spans z = 4.95 to 5.05 and the unhindered ball stops at z = 4, 8 and 12. With this
    // small radius it overlaps the wall at none of them, so only a sweep between steps can find
    // the hit.
    rb.Owner().GetComponent<engine::SphereCollider>()->radius = 0.1f;
    rb.collisionDetection = mode;
    rb.SetVelocity({0, 0, 200});  // four metres a step
    Steps(3);
    float z = rb.Owner().GetTransform().Position().z;
    if (continuous) {
      EXPECT_LT(z, 5.0f);
    } else {
      EXPECT_GT(z, 5.0f);
    }
    engine.Destroy(wall);
    engine.Destroy(rb.Owner());
    Steps(1);
  }
}

// ---------------------------------------------------------------- joints

TEST_F(Bodies, JointsHoldAChainTogetherAndLimitsHold) {
  // A hanging chain: a fixed anchor body, a hinge, a cone-twist and a fixed weld.
  GameObject& top = Box("Top", {0, 10, 0}, {0.5f, 0.5f, 0.5f}, BodyKind::Kinematic);
  // The boxes are placed so that neighbours share a point: the pivots lie at y = 9.5, 8.5 and 7.5.
  // The gap checks below use the same points in local coordinates.
  GameObject& upper = Box("Upper", {0, 9, 0}, {0.2f, 1, 0.2f}, BodyKind::Dynamic);
  GameObject& lower = Box("Lower", {0, 8, 0}, {0.2f, 1, 0.2f}, BodyKind::Dynamic);
  GameObject& hand = Box("Hand", {0, 7.25f, 0}, {0.3f, 0.5f, 0.3f}, BodyKind::Dynamic);
  auto& hinge = upper.AddComponent<engine::HingeJoint>();
  hinge.connectedBody = top.GetComponent<Rigidbody>();
  hinge.anchor = {0, 0.5f, 0};
  hinge.axis = {0, 0, 1};
  hinge.useLimits = true;
  hinge.minAngle = -30;
  hinge.maxAngle = 30;
  auto& elbow = lower.AddComponent<engine::CharacterJoint>();
  elbow.connectedBody = upper.GetComponent<Rigidbody>();
  elbow.anchor = {0, 0.5f, 0};
  elbow.axis = {0, 1, 0};
  auto& wrist = hand.AddComponent<engine::FixedJoint>();
  wrist.connectedBody = lower.GetComponent<Rigidbody>();

  // A sideways kick puts the joints under load, and three seconds of swinging give any drift time
  // to show.
  upper.GetComponent<Rigidbody>()->AddForce({30, 0, 0}, ForceMode::Impulse);
  Steps(150);
  auto gap = [](GameObject& a, glm::vec3 localA, GameObject& b, glm::vec3 localB) {
    return glm::length(a.GetTransform().TransformPoint(localA) -
                       b.GetTransform().TransformPoint(localB));
  };
  EXPECT_LT(gap(upper, {0, 0.5f, 0}, top, {0, -0.5f, 0}), 0.05f);
  EXPECT_LT(gap(lower, {0, 0.5f, 0}, upper, {0, -0.5f, 0}), 0.05f);
  EXPECT_LT(gap(hand, {0, 0.25f, 0}, lower, {0, -0.5f, 0}), 0.05f);
  // The hinge only swings about z, and no further than its limit.
  glm::vec3 down = upper.GetTransform().TransformDirection({0, -1, 0});
  EXPECT_NEAR(down.z, 0.0f, 0.02f);
  // The angle is measured from straight down and grows towards +x. One degree is allowed beyond
  // the 30 degree limit.
  EXPECT_LT(std::atan2(down.x, -down.y), glm::radians(31.0f));
  // The weld keeps the hand lined up with the forearm.
  glm::quat relative =
      glm::inverse(lower.GetTransform().Rotation()) * hand.GetTransform().Rotation();
  // For a unit quaternion w is the cosine of half the angle, so 0.999 allows about 5 degrees. The
  // absolute value is needed because q and -q are the same rotation.
  EXPECT_GT(std::abs(relative.w), 0.999f);
}

TEST_F(Bodies, AJointWithoutABodyIsReportedOnce) {
  engine::LogCapture capture(engine.GetLog());
  GameObject& loose = Box("Loose", {0, 0, 0}, {1, 1, 1});
  loose.AddComponent<engine::FixedJoint>();
  // Several steps, so that a warning repeated on each step would push the count above one.
  Steps(3);
  int count = 0;
  for (const auto& m : capture.Messages())
    count += m.text.find("needs a Rigidbody") != std::string::npos;
  EXPECT_EQ(count, 1);
}

// A body in flight moves every step; its collider still follows a change to
// the collider's centre or to the object's scale made while it flies.
struct MovingColliderCase {
  // Becomes part of the gtest name, so it must be unique and contain no spaces.
  const char* name;
  glm::vec3 centerBefore;
  glm::vec3 center;      // the collider's centre after the change
  float scale;           // the object's scale after the change
  glm::vec3 probe;       // where a ray straight down must now hit, from the ball
  glm::vec3 emptyProbe;  // and where it must now miss
};

class MovingCollider : public Bodies, public ::testing::WithParamInterface<MovingColliderCase> {};

TEST_P(MovingCollider, FollowsAChangeMadeInFlight) {
  const MovingColliderCase& c = GetParam();
  Rigidbody& rb = FloatingBall({0, 5, 0});
  auto& collider = *rb.Owner().GetComponent<engine::SphereCollider>();
  collider.center = c.centerBefore;
  rb.SetVelocity({2, 0, 0});
  Steps(5);
  collider.center = c.center;
  rb.Owner().GetTransform().SetLocalScale(glm::vec3(c.scale));
  Steps(3);
  glm::vec3 at = rb.Owner().GetTransform().Position();
  // Eight steps at 2 m/s should cover 0.32 m. A ball that had stopped would not test a collider in
  // motion.
  ASSERT_GT(at.x, 0.2f) << "the ball should be flying";
  engine::RaycastHit hit;
  // The offsets start from the ball's position after the last step. The ray begins 10 m above and
  // reaches 10 m below, so only the sideways offset decides whether it hits.
  ASSERT_TRUE(physics->Raycast(at + c.probe + glm::vec3(0, 10, 0), {0, -1, 0}, 20.0f,
                               engine::kAllLayers, hit));
  EXPECT_EQ(hit.collider.Get(), &collider);
  EXPECT_FALSE(physics->Raycast(at + c.emptyProbe + glm::vec3(0, 10, 0), {0, -1, 0}, 20.0f,
                                engine::kAllLayers, hit));
}

// The ball's radius is 0.5. At scale 3 it reaches 1.5, so 1.2 hits and 2.0 misses, and at the old
// size 1.2 would miss as well. In the last case the centre lies at 2 with radius 1 and covers z
// from 1 to 3, so 2.6 hits and 0.2 misses.
INSTANTIATE_TEST_SUITE_P(
    Bodies, MovingCollider,
    ::testing::Values(
        MovingColliderCase{"Centre", {0, 0, 0}, {0, 0, 3}, 1.0f, {0, 0, 3}, {0, 0, 0}},
        MovingColliderCase{"Scale", {0, 0, 0}, {0, 0, 0}, 3.0f, {0, 0, 1.2f}, {0, 0, 2.0f}},
        // The centre is scaled with the object: 1 m at scale 2 sits 2 m out.
        MovingColliderCase{
            "ScaleMovesTheCentre", {0, 0, 1}, {0, 0, 1}, 2.0f, {0, 0, 2.6f}, {0, 0, 0.2f}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace physics_test
