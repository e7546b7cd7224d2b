// Food and eating: the eating rules seen through real contacts, the collider
// and visibility rules, the outline, spawners and the food magnet.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/level/level_generator.h"
#include "game/world/food.h"
#include "game/world/food_collider.h"
#include "game/world/food_magnet_component.h"
#include "game/world/food_spawner.h"
#include "world_fixture.h"

namespace world_test {
namespace {

using game::Food;

nlohmann::json FoodNode(int level, const std::string& name = "Food") {
  return WorldScene::FoodTemplate(level, name);
}

bool AllTriggers(const Food& food) {
  for (const auto& c : food.Colliders())
    if (!c->isTrigger) return false;
  return true;
}
bool AllSolid(const Food& food) {
  for (const auto& c : food.Colliders())
    if (c->isTrigger) return false;
  return true;
}

// The player walks into one food three units ahead.
struct EatCase {
  const char* name;
  int startHealth;
  int foodLevel;
  bool firstTouch;
  bool eaten;
  int healthAfter;
  int coinsAfter;
  int tooWeakEvents;
};

class EatingRules : public WorldScene, public ::testing::WithParamInterface<EatCase> {};

TEST_P(EatingRules, WalkingIntoFood) {
  const EatCase& c = GetParam();
  BootWithPlayer();
  player->SetCurrentHealth(c.startHealth);
  Food* food = Place("food", FoodNode(c.foodLevel), {0, 0, 3}).GetComponent<Food>();
  ASSERT_NE(food, nullptr);
  engine::Ref<Food> foodRef(food);  // an eaten food's memory goes at the end of its frame
  if (c.firstTouch) FirstTouch();
  events.clear();
  markers.clear();

  Drive({0, 0, 4}, 40);

  EXPECT_EQ(!foodRef, c.eaten);
  EXPECT_EQ(player->CurrentHealth(), c.healthAfter);
  EXPECT_EQ(player->CoinsCollectedInThisLevel(), c.coinsAfter);
  EXPECT_EQ(Count("onTooWeakFoodHit"), c.tooWeakEvents);
  EXPECT_EQ(Count("onFoodAboutToBeEaten"), c.eaten ? 1 : 0);
  if (c.eaten) {
    // Passed through the food.
    EXPECT_GT(player->GetTransform().Position().z, 3.0f);
  } else {
    // Too big (solid) or not yet playing: the food still stands, and a solid
    // food stopped the character in front of it.
    if (c.foodLevel > 1) {
      EXPECT_LT(player->GetTransform().Position().z, 2.2f);
    }
  }
  if (c.coinsAfter > 0) {
    EXPECT_EQ(markers, std::vector<std::string>{"coins 1"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Food, EatingRules,
    ::testing::Values(
        EatCase{"LevelOneEatsLevelOneFood", 1, 1, true, true, 1 + kFoodHealth[0], 0, 0},
        EatCase{"LevelTwoEatsLevelOneFood", 10, 1, true, true, 10 + kFoodHealth[0], 0, 0},
        EatCase{"LevelThreeEatsLevelThreeFood", 30, 3, true, true, 30 + kFoodHealth[2], 0, 0},
        EatCase{"TooBigFoodStopsTheCharacterOnce", 1, 2, true, false, 1, 0, 1},
        EatCase{"LevelTwoCannotEatLevelThreeFood", 12, 3, true, false, 12, 0, 1},
        EatCase{"NothingBeforeTheFirstTouch", 1, 1, false, false, 1, 0, 0},
        EatCase{"NoTooWeakResponseBeforeTheFirstTouch", 1, 2, false, false, 1, 0, 0},
        // Health jumped to the maximum keeps level 1: the food is worth a coin.
        EatCase{"EatingAtFullHealthGivesOneCoin", kMaxHealth, 1, true, true, kMaxHealth, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldScene, TooBigFoodBecomesPassableOnTheNextHealthUpdate) {
  BootWithPlayer();
  FirstTouch();
  Food* food = Place("food", FoodNode(2), {0, 0, 3}).GetComponent<Food>();
  Step();
  EXPECT_TRUE(AllSolid(*food));
  // Its pickup contact gives nothing (and the health update still comes).
  EXPECT_EQ(food->Eat(1), 0);

  player->AddHealth(HealthForLevel(2) - 1);
  ASSERT_EQ(player->CurrentLevel(), 2);
  EXPECT_TRUE(AllTriggers(*food));
  engine::Ref<Food> foodRef(food);
  Drive({0, 0, 4}, 40);
  EXPECT_FALSE(foodRef) << "eaten";
  EXPECT_EQ(player->CurrentHealth(), HealthForLevel(2) + kFoodHealth[1]);
}

TEST_F(WorldScene, TwoPickupContactsInOneFrameGiveTheHealthOnce) {
  BootWithPlayer();
  FirstTouch();
  nlohmann::json node = FoodNode(1);
  node["children"] = {{{"name", "Second"},
                       {"position", {0, 0, -0.2}},
                       {"components", {{{"type", "SphereCollider"}, {"radius", 0.5}}}}}};
  Food* food = Place("double", node, {0, 0, 3}).GetComponent<Food>();
  ASSERT_EQ(food->Colliders().size(), 2u);
  engine::Ref<Food> foodRef(food);  // an eaten food's memory goes at the end of its frame
  events.clear();
  Drive({0, 0, 4}, 40);
  EXPECT_EQ(player->CurrentHealth(), 1 + kFoodHealth[0]);
  EXPECT_EQ(Count("onFoodAboutToBeEaten"), 1);
  EXPECT_FALSE(foodRef) << "eaten";
  // Until its frame ends, an eaten food is still there: eaten again, it gives nothing.
  Food* other = Place("other", FoodNode(1), {6, 0, 3}).GetComponent<Food>();
  EXPECT_EQ(other->Eat(3), kFoodHealth[0]);
  EXPECT_EQ(other->Eat(3), 0) << "a used food gives nothing";
}

TEST_F(WorldScene, AnyLevelFoodBonusMakesFoodPassableAndEdibleAtOnce) {
  BootWithPlayer();
  FirstTouch();
  Food* food = Place("food", FoodNode(3), {0, 0, 3}).GetComponent<Food>();
  Step();
  ASSERT_TRUE(AllSolid(*food));
  food->SetRequiredLevel(1);
  EXPECT_TRUE(AllTriggers(*food));
  engine::Ref<Food> foodRef(food);
  Drive({0, 0, 4}, 40);
  EXPECT_FALSE(foodRef) << "eaten";
}

TEST_F(WorldScene, OutlineStyleIsChosenOnEntryToTheHighlightVolume) {
  BootWithPlayer();
  Food* edible = Place("edible", FoodNode(1), {-1.5f, 0, 6}).GetComponent<Food>();
  Food* tooBig = Place("big", FoodNode(2), {1.5f, 0, 6}).GetComponent<Food>();
  Drive({0, 0, 4}, 20);  // z = 1.6: both beyond the highlight radius (3)
  EXPECT_EQ(edible->CurrentOutline(), game::FoodOutline::None);
  EXPECT_FALSE(edible->IsInFoodHighhlightTrigger());
  Drive({0, 0, 4}, 20);  // z = 3.2: both inside, neither touched
  EXPECT_EQ(edible->CurrentOutline(), game::FoodOutline::Edible);
  EXPECT_TRUE(edible->IsInFoodHighhlightTrigger());
  EXPECT_EQ(tooBig->CurrentOutline(), game::FoodOutline::NonEdible);
  // Leaving the volume switches the outline off.
  Drive({0, 0, -4}, 60);
  EXPECT_EQ(edible->CurrentOutline(), game::FoodOutline::None);
  EXPECT_FALSE(edible->IsInFoodHighhlightTrigger());
}

TEST_F(WorldScene, OutlineStyleStaysAsChosenWhenTheLevelChangesInside) {
  BootWithPlayer();
  player->SetCurrentHealth(HealthForLevel(2));
  Food* food = Place("food", FoodNode(2), {1.5f, 0, 2}).GetComponent<Food>();
  Drive({0, 0, 1}, 2);
  ASSERT_EQ(food->CurrentOutline(), game::FoodOutline::Edible);
  // Falling back to level 1 keeps the visual (and its highlight volume).
  player->RemoveHealth(5);
  ASSERT_EQ(player->CurrentLevel(), 1);
  Drive({0, 0, 1}, 2);
  EXPECT_EQ(food->CurrentOutline(), game::FoodOutline::Edible);
  // Rising rebuilds the visual: its new volume enters afresh and chooses by
  // the level at that moment (here back at 1 before the next step).
  player->SetCurrentHealth(HealthForLevel(3));
  player->SetCurrentHealth(HealthForLevel(2) - 1);
  ASSERT_EQ(player->CurrentLevel(), 1);
  Drive({0, 0, 1}, 2);
  EXPECT_EQ(food->CurrentOutline(), game::FoodOutline::NonEdible);
}

TEST_F(WorldScene, OnlyEatableFoodShowsUntilTheCharacterCanEatIt) {
  Write("data/levels/layouts/empty.json", std::string(R"({"sequences": []})"));
  Write("data/levels/gen.json", std::string(R"({"kind": "DefaultLevelGenerationData",
    "fixedLevels": [{"levelData": "data/levels/layouts/empty", "onlyEnableEatableFood": true,
                     "bossDamagePerPunch": 1}],
    "randomLevels": [{"levelData": "data/levels/layouts/empty", "bossDamagePerPunch": 1}]})"));
  game::GameSettings settings = MakeSettings();
  settings.levelGenerationOverrideEnabled = true;
  settings.levelGenerationDataOverride.SetPath("data/levels/gen");
  WriteSettings(settings);
  BootWithPlayer();
  auto& generator = engine->CreateGameObject("Generator").AddComponent<game::LevelGenerator>();
  generator.Setup({accessor->GameSettings(), 1});
  Food* small = Place("small", FoodNode(1), {5, 0, 0}).GetComponent<Food>();
  Food* large = Place("large", FoodNode(3), {-5, 0, 0}).GetComponent<Food>();
  generator.StartLevelGeneration();
  Step(6);
  ASSERT_NE(generator.LevelGenerationData(), nullptr);
  hub->onLevelGenerationComplete.Invoke();
  EXPECT_TRUE(small->Owner().ActiveInHierarchy());
  EXPECT_FALSE(large->Owner().ActiveInHierarchy());

  player->AddHealth(HealthForLevel(2) - 1);
  EXPECT_FALSE(large->Owner().ActiveInHierarchy()) << "level 2 cannot eat it yet";
  player->AddHealth(HealthForLevel(3) - HealthForLevel(2));
  EXPECT_TRUE(large->Owner().ActiveInHierarchy());
  // The empty test layout has no arena; that is all the generator says.
  EXPECT_EQ(TakeErrors(), std::vector<std::string>{"EndSegment setup incorrect"});
}

TEST_F(WorldScene, EveryLevelShowsAllFoodWithoutTheFlag) {
  BootWithPlayer();
  Food* large = Place("large", FoodNode(3), {-5, 0, 0}).GetComponent<Food>();
  hub->onLevelGenerationComplete.Invoke();
  EXPECT_TRUE(large->Owner().ActiveInHierarchy());
}

// --- Spawners ---

TEST_F(WorldScene, SpawnerMakesTheCurrentFoodAndReplacesItWhenTheFoodChanges) {
  BootWithPlayer();
  FirstTouch();
  engine::GameObject& point = engine->CreateGameObject("Spawner");
  point.GetTransform().SetPosition({0, 0, 3});
  auto& spawner = point.AddComponent<game::FoodSpawner>();
  spawner.level = 1;
  Step();
  ASSERT_NE(spawner.SpawnedFood(), nullptr);
  EXPECT_EQ(spawner.SpawnedFood()->Owner().Name(), "AppleL1");
  EXPECT_EQ(spawner.SpawnedFood()->Owner().Parent(), &point);
  EXPECT_EQ(spawner.SpawnedFood()->GetTransform().LocalPosition(), glm::vec3(0.0f));

  // Eat it, then switch the food type: the spawner fills up again.
  Drive({0, 0, 4}, 40);
  EXPECT_EQ(spawner.SpawnedFood(), nullptr);
  player->GetTransform().SetPosition({10, 0, 0});
  Drive({0, 0, 0}, 1);
  save->SetCurrentFoodID(302);
  ASSERT_NE(spawner.SpawnedFood(), nullptr);
  EXPECT_EQ(spawner.SpawnedFood()->Owner().Name(), "PearL1");
  save->SetCurrentFoodID(301);
  Step();
  EXPECT_EQ(point.Children().size(), 1u) << "the replaced food went";

  hub->onFoodScaleChanged.Invoke(2.5f);
  EXPECT_EQ(point.GetTransform().LocalScale(), glm::vec3(2.5f));
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(WorldScene, SpawnerFallsBackToTheFirstFoodForAnUnknownStoredID) {
  BootWithPlayer();
  save->SetCurrentFoodID(999);
  for (int i = 0; i < 2; ++i) {
    auto& spawner = engine->CreateGameObject("Spawner").AddComponent<game::FoodSpawner>();
    spawner.level = 2;
    Step();
    ASSERT_NE(spawner.SpawnedFood(), nullptr);
    EXPECT_EQ(spawner.SpawnedFood()->Owner().Name(), "AppleL2");
  }
  // Reported once, and the stored ID is kept as it was.
  EXPECT_EQ(TakeErrors(),
            std::vector<std::string>{"food: the stored food ID 999 matches no food; using 301"});
  EXPECT_EQ(save->CurrentFoodID(), 999);
}

TEST_F(WorldScene, SpawnerOfAnUnknownLevelStaysEmptyWithAnError) {
  BootWithPlayer();
  auto& spawner = engine->CreateGameObject("Odd").AddComponent<game::FoodSpawner>();
  spawner.level = 4;
  Step();
  EXPECT_EQ(spawner.SpawnedFood(), nullptr);
  EXPECT_EQ(TakeErrors(),
            std::vector<std::string>{"food: spawner \"Odd\" has no food template for level 4"});
}

// --- Food magnet ---

struct MagnetCase {
  const char* name;
  int foodLevel;
  int playerHealth;
  bool enabledAfterFirstTouch;
};

class FoodMagnet : public WorldScene, public ::testing::WithParamInterface<MagnetCase> {};

TEST_P(FoodMagnet, PullsOnlyFoodThePlayerCanEat) {
  const MagnetCase& c = GetParam();
  BootWithPlayer();
  player->SetCurrentHealth(c.playerHealth);
  engine::GameObject& object = Place("food", FoodNode(c.foodLevel), {2, 0, 2});
  auto& magnet = object.AddComponent<game::FoodMagnetComponent>();
  magnet.SetMagnetSpeed(0.1f);
  magnet.SetMagnetRange(4.0f);
  magnet.ManualAwake();
  EXPECT_FLOAT_EQ(magnet.MagnetRangeSquared(), 16.0f);
  EXPECT_FALSE(magnet.Enabled());
  Step(2);  // inside the highlight volume, but the level has not started
  EXPECT_EQ(object.GetTransform().Position(), glm::vec3(2, 0, 2));

  FirstTouch();
  EXPECT_EQ(magnet.Enabled(), c.enabledAfterFirstTouch);
  Step();  // a component enabled just now starts before its first physics step
  const glm::vec3 before = object.GetTransform().Position();
  Step();
  const glm::vec3 p = object.GetTransform().Position();
  if (c.enabledAfterFirstTouch) {
    // A tenth of the way to (player x, own y, player z) per step.
    EXPECT_NEAR(p.x, before.x * 0.9f, 1e-4f);
    EXPECT_NEAR(p.z, before.z * 0.9f, 1e-4f);
    EXPECT_LT(p.x, 2.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
  } else {
    EXPECT_EQ(p, glm::vec3(2, 0, 2));
    // It switches on when the player grows into the food's level.
    player->SetCurrentHealth(HealthForLevel(c.foodLevel));
    EXPECT_TRUE(magnet.Enabled());
  }
}

INSTANTIATE_TEST_SUITE_P(Food, FoodMagnet,
                         ::testing::Values(MagnetCase{"EdibleFood", 1, 1, true},
                                           MagnetCase{"FoodAboveTheLevel", 2, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldScene, FoodMagnetWaitsForTheHighlightVolume) {
  BootWithPlayer();
  FirstTouch();
  engine::GameObject& object = Place("far", FoodNode(1), {8, 0, 8});
  auto& magnet = object.AddComponent<game::FoodMagnetComponent>();
  magnet.SetMagnetSpeed(0.5f);
  magnet.SetMagnetRange(100.0f);  // the range does not decide
  magnet.ManualAwake();
  Step(3);
  EXPECT_EQ(object.GetTransform().Position(), glm::vec3(8, 0, 8));
}

}  // namespace
}  // namespace world_test
