/*
 * Checks island steering from the finger to the body. The first tests feed numbers straight into
 * the stick and steering functions; the others run the same path in a booted engine, where
 * scripted pointer input moves a stick, a frame passes, and the body's velocity and heading are
 * read back. Hub events and saved flags then interrupt steering, let it resume, report that the
 * exit was passed and place the character at level start. The scene tests share the fixture's
 * engine, hub and save, so those that loop over cases must remove their player and lift the finger
 * before the next pass.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/character/island_steering.h"
#include "game/character/steering_components.h"
#include "game/character/ui_analog_stick.h"
#include "game/level/level_segment.h"
#include "game/level/start_segment.h"
#include "tests/game/character/character_fixture.h"

namespace game::testing {
namespace {

constexpr float kStep = 0.02f;  // one frame is one physics step
constexpr float kStickRadius = 100.0f;
constexpr float kTurnSensitivity = 90.0f;
// The tests expect this directly as a speed: a knock-back leaves the body at (0, 0, -8).
constexpr float kKnockBackForce = 8.0f;
// Level 1 of the fixture's first character, at health 1.
constexpr float kLevel1TopSpeed = 2.0f;

// The tolerance is absolute and applies to each axis by itself. A mismatch does not end the test,
// so a table of cases runs to its end.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// --- The stick and one steering step, as numbers ---

struct StickCase {
  const char* name;
  glm::vec2 pointerOffset;  // pixels from the touch, y up
  // Goes into the drag calculation: when false the drag is zero, and so are velocity and turn.
  bool touching;
  // Goes into the steering step instead: when false, velocity and turn are zero even though the
  // drag is not.
  bool held;
  // Stops the velocity but not the turn, which still has its full value in the step of the
  // release.
  bool released;
  float topSpeed;
  glm::vec3 velocity;
  // Positive to the right, and scaled by the sideways part of the drag alone, so straight up or
  // down gives 0.
  float turnDegrees;
  // Whether the heading should follow the velocity. A speed of 0.04 is already too small for that,
  // and so is standing still.
  bool faces;
};

TEST(SteeringIslandMath, StickInputsGiveTheseVelocities) {
  // A drag beyond the radius is shortened as a whole and not per axis: (-300, 300) becomes about
  // (-0.707, 0.707), so at top speed 2 each axis gets about 1.414.
  const float diagonal = kLevel1TopSpeed / std::sqrt(2.0f);
  // 90 x 0.02 = 1.8 degrees in a step at full sideways deflection. Half the radius gives 0.9, and
  // 2 of 100 pixels give 0.036.
  const float fullTurn = kTurnSensitivity * kStep;
  const std::vector<StickCase> cases = {
      {"a touch that has not moved", {0, 0}, true, true, false, 2, {0, 0, 0}, 0, false},
      {"a move below the dead zone", {0.00005f, 0}, true, true, false, 2, {0, 0, 0}, 0, false},
      {"half the radius to the right",
       {50, 0},
       true,
       true,
       false,
       2,
       {1, 0, 0},
       fullTurn / 2,
       true},
      {"full deflection up is world forward", {0, 100}, true, true, false, 2, {0, 0, 2}, 0, true},
      {"down is world back", {0, -100}, true, true, false, 2, {0, 0, -2}, 0, true},
      {"beyond the radius is full deflection",
       {300, 0},
       true,
       true,
       false,
       2,
       {2, 0, 0},
       fullTurn,
       true},
      {"a diagonal beyond the radius",
       {-300, 300},
       true,
       true,
       false,
       2,
       {-diagonal, 0, diagonal},
       -fullTurn / std::sqrt(2.0f),
       true},
      {"too slow to turn the heading",
       {2, 0},
       true,
       true,
       false,
       2,
       {0.04f, 0, 0},
       fullTurn / 50,
       false},
      {"top speed 0 stands still but turns",
       {100, 0},
       true,
       true,
       false,
       0,
       {0, 0, 0},
       fullTurn,
       false},
      {"a negative top speed reads as 0",
       {100, 0},
       true,
       true,
       false,
       -3,
       {0, 0, 0},
       fullTurn,
       false},
      {"no touch in progress", {100, 0}, false, true, false, 2, {0, 0, 0}, 0, false},
      {"the pointer is not held", {100, 0}, true, false, false, 2, {0, 0, 0}, 0, false},
      {"released in this step", {100, 0}, true, true, true, 2, {0, 0, 0}, fullTurn, false},
  };
  // Away from the origin, so a result that used the pointer's position instead of its offset from
  // the touch would fail.
  const glm::vec3 touch(200.0f, 300.0f, 0.0f);
  for (const StickCase& c : cases) {
    SCOPED_TRACE(c.name);
    const glm::vec3 pointer = touch + glm::vec3(c.pointerOffset, 0.0f);
    IslandSteeringInput in;
    in.drag = AnalogStickDragAmount(touch, pointer, kStickRadius, c.touching);
    // The small slack allows for rounding when a long drag is scaled back to length 1.
    EXPECT_LE(glm::length(in.drag), 1.0f + 1e-6f);
    in.pointerHeld = c.held;
    in.pointerReleased = c.released;
    in.maxSidewaysSpeed = c.topSpeed;
    in.turnSensitivity = kTurnSensitivity;
    in.stepSeconds = kStep;
    const IslandSteeringOutput out = ComputeIslandSteering(in);
    ExpectNear(out.velocity, c.velocity);
    EXPECT_NEAR(out.turnDegrees, c.turnDegrees, 1e-4f);
    EXPECT_EQ(out.faceVelocity, c.faces);
    // A touch that has not moved has length zero, and normalising that without a guard would
    // divide by zero and give NaN.
    EXPECT_FALSE(std::isnan(out.velocity.x) || std::isnan(out.velocity.z));
  }
}

// (160, 180) lies (60, 80) from the touch, exactly 100 pixels away. (400, 500) lies (300, 400)
// away, a length of 500, and scaling by 100 / 500 brings it back to the same point.
TEST(SteeringIslandMath, KnobStaysOnTheCircleBeyondTheRadius) {
  const glm::vec3 touch(100.0f, 100.0f, 0.0f);
  ExpectNear(AnalogStickKnobPosition(touch, {160, 180, 0}, kStickRadius), {160, 180, 0});
  ExpectNear(AnalogStickKnobPosition(touch, {400, 500, 0}, kStickRadius), {160, 180, 0});
  // A stick without travel still points the way the finger went.
  ExpectNear(AnalogStickDragAmount(touch, {130, 140, 0}, 0.0f, true), {0.6f, 0.8f, 0});
}

// --- On the island ---

class SteeringIslandTest : public CharacterScene {
 protected:
  // The settings are written before Boot so that the booted game runs with them. The modules and
  // the stick come after it because they need the engine.
  void SetUp() override {
    GameSettings settings = MakeSettings();
    settings.characterTurnSensitivity = kTurnSensitivity;
    settings.playerKnockBackForce = kKnockBackForce;
    WriteSettings(settings);
    Boot();
    physics = engine->GetModule<engine::PhysicsWorld>();
    input = engine->GetModule<engine::Input>();
    MakeStick();
  }

  // The object is active from the start, unlike the player's, so the radius and both images have
  // to be set before the first frame runs.
  void MakeStick() {
    engine::GameObject& hud = engine->CreateGameObject("Stick");
    stick = &hud.AddComponent<UIAnalogStick>();
    stick->radius = kStickRadius;
    stick->bgImage.Reset(&engine->CreateGameObject("Base", &hud));
    stick->analogStickImage.Reset(&engine->CreateGameObject("Knob", &hud));
  }

  // The player's root as the game scene has it: body, capsule, character, steering.
  PlayerCharacter& SpawnPlayer(const glm::vec3& position = glm::vec3(0.0f)) {
    engine::GameObject& object = engine->CreateGameObject("Player");
    // Stays inactive until the last component is added, so that on activation each component finds
    // the others in place.
    object.SetActive(false);
    object.GetTransform().SetLocalPosition(position);
    object.AddComponent<engine::Rigidbody>();
    object.AddComponent<engine::CapsuleCollider>();
    PlayerCharacter& character = object.AddComponent<PlayerCharacter>();
    steering = &object.AddComponent<IslandSteering>();
    object.SetActive(true);
    return character;
  }

  // An island whose exit is at z = exitZ and whose player start is `start`.
  void MakeStartSegment(float exitZ, const glm::vec3& start) {
    engine::GameObject& root = engine->CreateGameObject("StartSegment");
    // Inactive until the entrance, exit and start point are bound, so the segment does not wake up
    // with empty references.
    root.SetActive(false);
    engine::GameObject& entrance = engine->CreateGameObject("Entrance", &root);
    engine::GameObject& exit = engine->CreateGameObject("Exit", &root);
    exit.GetTransform().SetLocalPosition({0.0f, 0.0f, exitZ});
    engine::GameObject& variant = engine->CreateGameObject("Variant", &root);
    engine::GameObject& point = engine->CreateGameObject("PlayerStart", &variant);
    // The parents stay at the origin, so this local position is also the world position the
    // placement test expects.
    point.GetTransform().SetLocalPosition(start);
    auto& segment = root.AddComponent<LevelSegment>();
    segment.entrance.Reset(&entrance);
    segment.exit.Reset(&exit);
    auto& island = root.AddComponent<StartSegment>();
    StartSegmentRandomizationDatum datum;
    datum.playerStartTransform.Reset(&point);
    datum.levelObjects.Reset(&variant);
    // With a single variant a random pick has only one possible outcome, which keeps the start
    // point fixed.
    island.startSegmentRandomizationData = {datum};
    root.SetActive(true);
  }

  void Frame() { Step(1, kStep); }

  engine::PhysicsWorld* physics = nullptr;
  engine::Input* input = nullptr;
  UIAnalogStick* stick = nullptr;
  IslandSteering* steering = nullptr;
};

TEST_F(SteeringIslandTest, DraggingTheStickSetsVelocityAndHeadingEachStep) {
  PlayerCharacter& player = SpawnPlayer();
  engine::Rigidbody& body = *player.CharacterRigidbody();
  ASSERT_FLOAT_EQ(player.MaxSidewaysSpeed(), kLevel1TopSpeed);
  Frame();

  // The press only sets the centre of the stick. There is no drag yet, so the velocity after this
  // frame is zero.
  input->Program().Press({270, 480});
  Frame();
  EXPECT_TRUE(stick->pointerDown);
  ExpectNear(body.Velocity(), {0, 0, 0});

  // Screen right (x up in pixels) is world +x.
  input->Program().MoveTo({370, 480});
  // 370 - 270 = 100 pixels, exactly the stick's radius, so the drag is 1 and the speed is the full
  // 2.
  Frame();
  ExpectNear(stick->CurrentDragAmount(), {1, 0, 0});
  ExpectNear(body.Velocity(), {kLevel1TopSpeed, 0, 0});
  // The heading takes the direction of the velocity within this one step, although the turn
  // sensitivity alone would allow only 1.8 degrees.
  ExpectNear(player.GetTransform().Forward(), {1, 0, 0});

  // Screen up (pixel y smaller) is world +z.
  input->Program().MoveTo({270, 200});
  // The finger is 280 pixels above the touch, well beyond the radius, and the drag is still held
  // to 1.
  Frame();
  ExpectNear(stick->CurrentDragAmount(), {0, 1, 0});
  ExpectNear(body.Velocity(), {0, 0, kLevel1TopSpeed});
  ExpectNear(player.GetTransform().Forward(), {0, 0, 1});

  // Lifting the finger stops the character in that very step.
  input->Program().Release();
  Frame();
  EXPECT_FALSE(stick->pointerDown);
  ExpectNear(body.Velocity(), {0, 0, 0});
  EXPECT_FALSE(stick->bgImage->ActiveSelf());
}

TEST_F(SteeringIslandTest, TheFirstTouchOfTheLevelStartsTheStick) {
  SpawnPlayer();
  Frame();
  EXPECT_FALSE(stick->bgImage->ActiveSelf());
  // The pointer only moves and is not pressed. The stick must start from the event below, at
  // wherever the pointer is by then.
  input->Program().MoveTo({100, 900});
  Frame();
  // No frame runs between the event and the checks, so the stick has to react inside the call.
  hub->onMainMenuFirstTouchReceived.Invoke();
  EXPECT_TRUE(stick->pointerDown);
  EXPECT_TRUE(stick->bgImage->ActiveSelf());
  // Stored y up: 960 - 900.
  ExpectNear(stick->touchStartPosition, {100, 60, 0});
  ExpectNear(stick->bgImage->GetTransform().Position(), {100, 60, 0});
}

enum class HoldOff { KnockBack, ForbidMove, PlayerCharacterDisabled };

struct HoldOffCase {
  const char* name;
  HoldOff cause;
};

TEST_F(SteeringIslandTest, SteeringHoldsOffWhileFallingForbiddenOrOnTheBridge) {
  const std::vector<HoldOffCase> cases = {
      {"knocked back by a gate's door", HoldOff::KnockBack},
      {"the trial skin panel forbids moving", HoldOff::ForbidMove},
      {"the bridge state disabled the player character", HoldOff::PlayerCharacterDisabled},
  };
  for (const HoldOffCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerCharacter& player = SpawnPlayer();
    engine::Rigidbody& body = *player.CharacterRigidbody();
    input->Program().Press({270, 480});
    Frame();
    input->Program().MoveTo({370, 480});
    Frame();
    // Shows that steering works before it is interrupted; otherwise a velocity that stays put
    // below would prove nothing.
    ExpectNear(body.Velocity(), {kLevel1TopSpeed, 0, 0});

    // Steering with the finger to the right would give (2, 0, 0), so a velocity along -z can last
    // only if steering leaves the body alone.
    glm::vec3 heldVelocity(0.0f, 0.0f, -3.0f);
    switch (c.cause) {
      case HoldOff::KnockBack:
        // An empty collision is enough, since the knock-back goes along -z whatever the contact
        // was.
        hub->onLowLevelCharacterCollisionEnter.Invoke(engine::Collision{});
        heldVelocity = {0.0f, 0.0f, -kKnockBackForce};
        EXPECT_TRUE(player.IsFalling());
        break;
      case HoldOff::ForbidMove:
        save->SetForbidMove(true);
        body.SetVelocity(heldVelocity);
        break;
      case HoldOff::PlayerCharacterDisabled:
        player.SetEnabled(false);
        body.SetVelocity(heldVelocity);
        break;
    }
    // The finger stays at full deflection during these three steps. The y velocity must stay 0 as
    // well, so nothing may pull the body down meanwhile.
    Step(3, kStep);
    ExpectNear(body.Velocity(), heldVelocity);

    // The flag lives in the save and not in the player, so it would outlast this case and stop the
    // next player from moving.
    save->SetForbidMove(false);
    player.SetEnabled(true);
    engine->Destroy(player.Owner());
    input->Program().Release();
    // A frame with the finger up ends the old touch, so the next case's press starts a new one.
    Frame();
  }
}

TEST_F(SteeringIslandTest, LeavingTheKnockedDownOrPunchStateLetsItSteerAgain) {
  for (bool knockedDown : {true, false}) {
    SCOPED_TRACE(knockedDown ? "knocked down" : "punch");
    PlayerCharacter& player = SpawnPlayer();
    engine::Rigidbody& body = *player.CharacterRigidbody();
    input->Program().Press({270, 480});
    Frame();
    input->Program().MoveTo({370, 480});
    // The hit comes after the finger has moved but before the frame, so in that step both steering
    // and knock-back have a claim on the velocity. The knock-back must win.
    hub->onLowLevelCharacterCollisionEnter.Invoke(engine::Collision{});
    Frame();
    ExpectNear(body.Velocity(), {0, 0, -kKnockBackForce});

    if (knockedDown) {
      hub->onKnockedDownAnimStateExited.Invoke();
    } else {
      hub->onPlayerCharacterAnimPunchStateExited.Invoke();
    }
    // Either event clears the falling state at once, without waiting for a frame.
    EXPECT_FALSE(player.IsFalling());
    Frame();
    // The finger was never lifted, so the drag held during the fall steers again in the very next
    // step, without a new touch.
    ExpectNear(body.Velocity(), {kLevel1TopSpeed, 0, 0});

    engine->Destroy(player.Owner());
    input->Program().Release();
    Frame();
  }
}

TEST_F(SteeringIslandTest, PassingTheExitRaisesTheRunnerSegmentEventEveryFrame) {
  MakeStartSegment(10.0f, {0.0f, 0.0f, 0.0f});
  PlayerCharacter& player = SpawnPlayer({0.0f, 0.0f, 5.0f});
  int raised = 0;
  player.onCharacterEnteredRunnerSegment.AddListener(&player, [&raised] { ++raised; });
  Step(2, kStep);
  EXPECT_EQ(raised, 0);

  // Exactly on the exit is not past it.
  player.GetTransform().SetPosition({0.0f, 0.0f, 10.0f});
  Frame();
  EXPECT_EQ(raised, 0);

  player.GetTransform().SetPosition({0.0f, 0.0f, 10.5f});
  Step(3, kStep);
  // Three frames past the exit raise the event three times. It is not a one-time signal, so a
  // listener has to cope with repeats until the character is disabled.
  EXPECT_EQ(raised, 3);

  // The bridge state turns the island steering off by disabling the character.
  player.SetEnabled(false);
  Step(2, kStep);
  EXPECT_EQ(raised, 3);
}

struct PlacementCase {
  const char* name;
  bool ground;
  // Where the player stands when the level is complete. One case puts it at y = 20, right over the
  // start point, where a ray from above would meet its own capsule first.
  glm::vec3 playerBefore;
  glm::vec3 expected;
};

TEST_F(SteeringIslandTest, LevelStartPlacesTheCharacterAboveTheGroundUnderItsStartPoint) {
  // With the slab's top at 0.5 the character ends at 0.5 + 1 = 1.5. With no ground, the start
  // point's own height counts: 5 + 1 = 6.
  const glm::vec3 start(3.0f, 5.0f, 4.0f);
  const std::vector<PlacementCase> cases = {
      {"one unit above the ground", true, {0, 0, 0}, {3.0f, 1.5f, 4.0f}},
      {"its own body over the start point is not ground",
       true,
       {3.0f, 20.0f, 4.0f},
       {3.0f, 1.5f, 4.0f}},
      {"nothing below: one unit above the start point", false, {0, 0, 0}, {3.0f, 6.0f, 4.0f}},
  };
  MakeStartSegment(50.0f, start);
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* ground = nullptr;
    if (c.ground) {
      // A slab whose top is at y = 0.5.
      ground = &engine->CreateGameObject("Ground");
      // The box is centred on the origin and reaches 20 units to each side, so it lies under the
      // start point at x = 3, z = 4.
      ground->AddComponent<engine::BoxCollider>().size = {40.0f, 1.0f, 40.0f};
    }
    PlayerCharacter& player = SpawnPlayer(c.playerBefore);
    // Turned away first, so the heading along -z checked below must come from the placement and
    // not from the spawn.
    player.GetTransform().SetRotation(engine::EulerDegrees({0.0f, 70.0f, 0.0f}));
    Frame();

    hub->onLevelGenerationComplete.Invoke();
    // The ray starts 10000 units up, so the hit is only good to a few thousandths.
    ExpectNear(player.GetTransform().Position(), c.expected, 5e-3f);
    ExpectNear(player.GetTransform().Forward(), {0, 0, -1});

    engine->Destroy(player.Owner());
    // The slab has to go too. If it stayed, the case with nothing below would end at 1.5 instead
    // of 6.
    if (ground) engine->Destroy(*ground);
    Frame();
  }
}

}  // namespace
}  // namespace game::testing
