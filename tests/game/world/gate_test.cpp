// Gates and doors: opening only on a rise to exactly the gate level, the
// bricks falling free, and the low-level door bumps that make gates wobble.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/world/door_collider.h"
#include "game/world/gate.h"
#include "world_fixture.h"

namespace world_test {
namespace {

// PlaceGate fills the gate pointer that Wobble and the tests read, so it has to run first, and it
// needs a booted engine to place anything in.
class GateScene : public WorldScene {
 public:
  // A gate across the path three units ahead; the gate level is 3.
  game::Gate& PlaceGate() {
    // A half-unit box of mass 1, copied twice. Both copies hang at y = 3, so a later fall shows up
    // as a plain drop in height.
    nlohmann::json brick = {{"components",
                             {{{"type", "Rigidbody"}, {"mass", 1}},
                              {{"type", "BoxCollider"}, {"size", {0.5, 0.5, 0.5}}}}}};
    nlohmann::json b1 = brick, b2 = brick;
    b1["name"] = "B1";
    b1["position"] = {-1.5, 3, 0};
    b2["name"] = "B2";
    b2["position"] = {1.5, 3, 0};
    // The gate finds its parts by child name, so renaming a child here means changing the matching
    // field too. The door is 0.5 deep around z = 3, which puts its near face at 2.75.
    engine::GameObject& object =
        Place("gate",
              {{"name", "Gate"},
               {"components",
                {{{"type", "Animator"}, {"controller", "animations/world/gate"}},
                 {{"type", "Gate"},
                  {"animator", "."},
                  {"doorCollider", "Door"},
                  {"bricksParent", "Bricks"}}}},
               {"children",
                {{{"name", "Sign"}},
                 {{"name", "Door"},
                  {"components",
                   {{{"type", "BoxCollider"}, {"size", {4, 2, 0.5}}}, {{"type", "DoorCollider"}}}}},
                 {{"name", "Bricks"}, {"children", {b1, b2}}}}}},
              {0, 0, 3});
    gate = object.GetComponent<game::Gate>();
    return *gate;
  }

  bool Wobble() { return gate->animator->GetBool("Wobble"); }

  game::Gate* gate = nullptr;
};

struct GateCase {
  const char* name;
  int healthBeforeGate;            // the gate is made after this
  std::vector<int> healthChanges;  // then these
  bool level4;
  bool opens;
};

class GateOpening : public GateScene, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GateOpening, OpensOnlyOnARiseToExactlyTheGateLevel) {
  const GateCase& c = GetParam();
  BootWithPlayer();
  // Without the unlock, health 60 would not count as level 4 and the last case would not test a
  // rise past the gate level.
  if (c.level4) save->SetCharacterLevel4Unlocked(1, true);
  player->SetCurrentHealth(c.healthBeforeGate);
  PlaceGate();
  Step();
  // No frame runs between the changes, so each has to be judged as it happens. Going 30, 10, 31
  // starts and ends at level 3; only the dip in between makes it a rise.
  for (int health : c.healthChanges) player->SetCurrentHealth(health);
  Step();
  EXPECT_EQ(gate->IsOpen(), c.opens);
  EXPECT_EQ(gate->Enabled(), !c.opens);
  EXPECT_EQ(gate->doorCollider->Owner().ActiveSelf(), !c.opens);
  // This check is fatal because the brick at index 0 is read further down.
  ASSERT_EQ(gate->BrickRigidbodies().size(), 2u);
  for (const auto& brick : gate->BrickRigidbodies()) {
    EXPECT_EQ(brick->Owner().layer, engine->Layers().NameToLayer("Gate"));
    EXPECT_EQ(brick->constraints, c.opens ? engine::RigidbodyConstraints::None()
                                          : engine::RigidbodyConstraints::FreezeAll());
  }
  // Thirty steps are 0.6 s, in which a freed brick has to drop more than 0.5 from its height of 3.
  Step(30);
  const float brickHeight = gate->BrickRigidbodies()[0]->GetTransform().Position().y;
  if (c.opens) {
    EXPECT_LT(brickHeight, 2.5f) << "the bricks fall free";
    const std::string state(gate->animator->GetCurrentAnimatorStateInfo().name);
    EXPECT_TRUE(state == "Open" || state == "Opened") << state;
  } else {
    // Frozen constraints hold the brick exactly where it was placed, in spite of gravity.
    EXPECT_FLOAT_EQ(brickHeight, 3.0f);
  }
}

// In health, level 2 starts at 10, level 3 at 30 and level 4 at 60. The last case goes from 30 to
// 60, which is a rise but lands on 4 instead of 3, so the gate stays shut.
INSTANTIATE_TEST_SUITE_P(
    Gate, GateOpening,
    ::testing::Values(
        GateCase{"RiseToLevelTwo", 1, {HealthForLevel(2)}, false, false},
        GateCase{"RiseToTwoThenThree", 1, {HealthForLevel(2), HealthForLevel(3)}, false, true},
        GateCase{"JumpFromOneToThree", 1, {HealthForLevel(3)}, false, true},
        // Made at level 3: falling to 2 and rising again is a rise to 3.
        GateCase{"FallToTwoThenRiseAgain",
                 HealthForLevel(3),
                 {HealthForLevel(2), HealthForLevel(3) + 1},
                 false,
                 true},
        GateCase{"RiseToFourPastAClosedGate", HealthForLevel(3), {kThresholds[2]}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GateScene, OnlyTheRequiredLevelCountsWhateverTheLevelIs) {
  game::GameSettings settings = MakeSettings();
  settings.requiredLevelForGateOpen = 2;
  // The settings go out before booting, because Boot writes the default record only when no file
  // exists yet.
  WriteSettings(settings);
  BootWithPlayer();
  PlaceGate();
  player->SetCurrentHealth(HealthForLevel(3));  // jumps over 2
  EXPECT_FALSE(gate->IsOpen());
}

TEST_F(GateScene, GateMadeBeforeThePlayerStillHearsItsLevelRises) {
  Boot();
  PlaceGate();
  SpawnPlayer({0, 0, -3});
  Step();
  // The gate is checked with no step after this call, so the opening has to happen inside the
  // health change itself.
  player->SetCurrentHealth(HealthForLevel(3));
  EXPECT_TRUE(gate->IsOpen());
}

TEST_F(GateScene, LowLevelBumpsOnTheDoorWobbleTheGate) {
  BootWithPlayer();
  player->SetCurrentHealth(HealthForLevel(2));
  PlaceGate();
  events.clear();
  // Forty frames at 4 units a second would cover 3.2 units and pass z = 3, so ending short of it
  // proves that the door blocked the way.
  Drive({0, 0, 4}, 40);
  EXPECT_EQ(Count("onLowLevelCharacterCollisionEnter"), 1);
  EXPECT_TRUE(Wobble());
  EXPECT_LT(player->GetTransform().Position().z, 3.0f) << "the door stops the character";
  // Backing off for 20 frames is up to 1.6 units, enough to break the contact and raise the exit
  // event.
  Drive({0, 0, -4}, 20);
  EXPECT_EQ(Count("onLowLevelCharacterCollisionExit"), 1);
  EXPECT_FALSE(Wobble());
}

TEST_F(GateScene, AStrongCharacterAtAClosedDoorIsNoLowLevelBump) {
  BootWithPlayer();
  // The gate never hears this rise, which gives a closed door facing a level 3 character. The bump
  // must therefore be judged by the character's level, not by the door being shut.
  player->SetCurrentHealth(HealthForLevel(3));  // the gate is made afterwards: closed
  PlaceGate();
  events.clear();
  Drive({0, 0, 4}, 40);
  EXPECT_FALSE(gate->IsOpen());
  EXPECT_EQ(Count("onLowLevelCharacterCollisionEnter"), 0);
  EXPECT_FALSE(Wobble());
}

TEST_F(GateScene, AnOpenGateLetsTheCharacterThrough) {
  BootWithPlayer();
  PlaceGate();
  player->SetCurrentHealth(HealthForLevel(3));
  events.clear();
  // This is the same drive as in the wobble test, so the 3.2 units now carry the character past z
  // = 3.
  Drive({0, 0, 4}, 40);
  EXPECT_GT(player->GetTransform().Position().z, 3.0f);
  EXPECT_EQ(Count("onLowLevelCharacterCollisionEnter"), 0);
}

}  // namespace
}  // namespace world_test
