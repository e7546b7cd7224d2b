// The real world templates in play: the player eats, bumps, opens and
// breaks the authored pieces as the game will.
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/templates.h"
#include "game/world/chest_collected_coins.h"
#include "game/world/coin_chest.h"
#include "game/world/food.h"
#include "game/world/gate.h"
#include "game/world/obstacle.h"
#include "world_fixture.h"

namespace world_test {
namespace {

class RealContent : public WorldScene {
 public:
  // The paths lead to the authored templates that the fixture copies into its scratch folder, so
  // an edit to that content can change the outcome of these tests.
  engine::GameObject& Spawn(const std::string& path, glm::vec3 position) {
    engine::InstantiateOptions options;
    options.position = position;
    engine::GameObject* object = engine::Instantiate(*engine, path, options);
    EXPECT_NE(object, nullptr) << path;
    return *object;
  }
};

TEST_F(RealContent, ALevelOneMonsterEatsAnAppleButNotTheBigOne) {
  BootWithPlayer();
  FirstTouch();
  auto* small = Spawn("templates/foods/apple/level_1", {0, 0, 3}).GetComponent<game::Food>();
  auto* big = Spawn("templates/foods/apple/level_3", {0, 0, 8}).GetComponent<game::Food>();
  // The health is read now because the food is gone after the drive. Taking it from the template
  // also keeps the expected sum right when the authored value changes.
  const int smallHealth = small->Health();
  engine::Ref<game::Food> smallRef(small);
  engine::Ref<game::Food> bigRef(big);
  events.clear();
  // A hundred frames cover up to 8 units, enough to eat the apple at 3 and run into the big one at
  // 8.
  Drive({0, 0, 4}, 100);
  EXPECT_FALSE(smallRef) << "eaten";
  EXPECT_TRUE(bigRef) << "too big";
  EXPECT_EQ(player->CurrentHealth(), 1 + smallHealth);
  EXPECT_EQ(Count("onTooWeakFoodHit"), 1);
  EXPECT_LT(player->GetTransform().Position().z, 8.0f);
}

TEST_F(RealContent, ABarrelCostsTheBallDamageAndBursts) {
  BootWithPlayer();
  FirstTouch();
  player->SetCurrentHealth(20);
  // The barrel destroys itself after the hit, so it is held by a reference that can be tested
  // afterwards.
  engine::Ref<game::Obstacle> barrel(
      Spawn("templates/world/obstacles/barrel", {0, 0, 3}).GetComponent<game::Obstacle>());
  Drive({0, 0, 4}, 40);
  EXPECT_EQ(Count("onPlayerHitObstacle"), 1);
  // The loss is the 7 from the settings, leaving 13, whatever damage the template itself carries.
  EXPECT_EQ(player->CurrentHealth(), 20 - kBossBallDamage);
  Step(10);
  EXPECT_FALSE(barrel) << "burst";
}

TEST_F(RealContent, TheIslandGateOpensAtTheGateLevelAndItsBricksFall) {
  BootWithPlayer();
  player->SetCurrentHealth(HealthForLevel(2));
  auto* gate = Spawn("templates/world/island_gate", {0, 0, 3}).GetComponent<game::Gate>();
  events.clear();
  Drive({0, 0, 4}, 40);
  EXPECT_EQ(Count("onLowLevelCharacterCollisionEnter"), 1);
  EXPECT_LT(player->GetTransform().Position().z, 3.0f);
  // The player is already standing at the door when the level rises, so the opening must free a
  // character that was being blocked.
  player->SetCurrentHealth(HealthForLevel(3));
  EXPECT_TRUE(gate->IsOpen());
  // The height is taken after the opening but before any further step, so it is where the brick
  // starts to fall.
  const float brickHeight = gate->BrickRigidbodies().front()->GetTransform().Position().y;
  Drive({0, 0, 4}, 60);
  EXPECT_GT(player->GetTransform().Position().z, 3.0f) << "through the open gate";
  EXPECT_LT(gate->BrickRigidbodies().front()->GetTransform().Position().y, brickHeight - 1.0f);
}

TEST_F(RealContent, TheCoinChestOpensForALevelThreeMonster) {
  BootWithPlayer();
  FirstTouch();
  // The level is raised before the chest is reached, as the strike has to come from a level 3
  // character.
  player->SetCurrentHealth(HealthForLevel(3));
  auto* chest = Spawn("templates/world/coin_chest", {0, 0, 3}).GetComponent<game::CoinChest>();
  Drive({0, 0, 4}, 40);
  EXPECT_TRUE(chest->ChestOpenStarted()) << "no attack animation here: the strike opens it";
  Step(20);  // the opening clip reaches its open point
  EXPECT_EQ(engine->FindObjectsOfType<game::ChestCollectedCoins>().size(), 6u);
  Step(60);
  // Six coins give 12 in total, so each is worth 2.
  EXPECT_EQ(player->CoinsCollectedInThisLevel(), 12);
  // The event name is matched as text, so its odd spelling has to stay the same as in the hub.
  EXPECT_EQ(Count("onChestCoinCollectioinComplete"), 6);
  // The six coins share one marker showing the full sum, not one marker each.
  EXPECT_EQ(markers, std::vector<std::string>{"coins 12"});
}

TEST_F(RealContent, AMissileOnTheBridgeCostsTheBallDamageOnce) {
  runnerState = true;
  BootWithPlayer();
  // The runner must be in place before the missile, which otherwise finds no path and stays where
  // it is.
  Place("runner", {{"name", "Runner"},
                   {"components", {{{"type", "RunnerSegment"}, {"runnerPathSpline", "Path"}}}},
                   {"children",
                    {{{"name", "Path"},
                      {"components",
                       {{{"type", "SplineComponent"},
                         {"points", {{0, 0, 0}, {0, 0, 40}}},
                         {"curve", "Linear"}}}}},
                     {{"name", "Ground"}, {"components", {{{"type", "RunnerGround"}}}}}}}});
  player->SetCurrentHealth(20);
  player->GetTransform().SetPosition({0, 0, 30});
  engine::Ref<engine::GameObject> missile(Spawn("templates/world/missile", {0, 0, 38}));
  // Eighty steps at 0.2 could take the missile from 40 to 24, well past the player at 30.
  Step(80);
  EXPECT_FALSE(missile) << "used on the player and gone";
  EXPECT_EQ(Count("onBossBallHitPlayer"), 1);
  // The authored missile raises the obstacle event as well as its own. The health loss belongs to
  // the obstacle hit, since a bare missile costs nothing, and it must be taken once: 20 - 7 = 13.
  EXPECT_EQ(Count("onPlayerHitObstacle"), 1);
  EXPECT_EQ(player->CurrentHealth(), 20 - kBossBallDamage);
}

}  // namespace
}  // namespace world_test
