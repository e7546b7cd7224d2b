// The world's authored templates (assets/templates/world): every one builds
// without errors, and each piece is put together the way its components
// need (the contact hooks only reach components on the collider's object).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/world/coin_chest.h"
#include "game/world/coins.h"
#include "game/world/door_collider.h"
#include "game/world/food.h"
#include "game/world/gate.h"
#include "game/world/obstacle.h"
#include "world_fixture.h"

namespace world_test {
namespace {

// The game's own assets on an engine wired as the shipped game is.
class WorldContent : public test_support::SceneTest {
 protected:
  WorldContent() : SceneTest("world-content") {
    game::GameDef def = MakeGameDef();
    // The directory has to be replaced before def is moved into ConnectEngine, since the engine is
    // wired from that definition.
    def.assetsDir = test_support::RepoRoot() / "assets";
    ConnectEngine(std::move(def));
    // Build dereferences the active scene, so one must exist before the first template is built.
    engine->Scenes().CreateScene("Check");
  }

  // Builds a template without running its hooks.
  engine::GameObject* Build(const std::string& path) {
    engine::AssetErrors errors;
    const nlohmann::json* json = assets->Json(path, &errors);
    // A template whose JSON cannot be loaded gives null, so callers assert on the result before
    // they use it.
    if (!json) return nullptr;
    engine->BeginBuild();
    engine::GameObject* root = templates->Build(*json, engine::Assets::Normalise(path),
                                                *engine->Scenes().ActiveScene(), nullptr, errors);
    engine->EndBuild();
    // Build errors are recorded as failures without stopping the test, and the root is still
    // returned for the caller's own checks.
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    return root;
  }
};

TEST_F(WorldContent, EveryTemplateBuildsWithoutErrors) {
  const std::vector<std::string> paths = assets->List("templates/world");
  // Without a minimum count, an empty or misplaced directory would let the loop pass without
  // checking a single template.
  ASSERT_GE(paths.size(), 20u);
  for (const std::string& path : paths) {
    engine::AssetErrors errors;
    templates->Check(path, errors);
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
  }
}

TEST_F(WorldContent, FoodOfEachTypeAndLevelNeedsThatLevelAndGivesAFewHealth) {
  int checked = 0;
  for (const std::string& path : assets->List("templates/foods")) {
    // templates/foods/<type>/level_<n>; the unlock models hold no Food.
    const std::size_t at = path.rfind("/level_");
    if (at == std::string::npos) continue;
    ++checked;
    // The text "/level_" is 7 characters long, so for a path ending in "/level_2" the rest is "2".
    // std::stoi stops at the first character that is not a digit, so an extension after the number
    // would do no harm.
    const int level = std::stoi(path.substr(at + 7));
    engine::GameObject* root = Build(path);
    ASSERT_NE(root, nullptr) << path;
    auto* food = root->GetComponent<game::Food>();
    ASSERT_NE(food, nullptr) << path;
    EXPECT_EQ(food->requiredLevel, level) << path;
    EXPECT_GE(food->health, 1) << path;
    // Small enough that one bite never skips a level band of three or more.
    EXPECT_LE(food->health, 6) << path;
    EXPECT_NE(root->GetComponent<engine::Collider>(), nullptr) << path;
    EXPECT_EQ(root->layer, engine->Layers().NameToLayer("Food")) << path;
    for (const auto& swap : food->materialSwapData) EXPECT_TRUE(swap.meshRenderer) << path;
  }
  // Nine food types with three levels each make 27 files. The exact count catches a missing or
  // misnamed file, which the loop alone would pass over.
  EXPECT_EQ(checked, 9 * 3);
}

TEST_F(WorldContent, ContactComponentsSitOnTheirColliders) {
  for (const std::string& path : assets->List("templates/world/obstacles")) {
    engine::GameObject* root = Build(path);
    ASSERT_NE(root, nullptr);
    auto* obstacle = root->GetComponent<game::Obstacle>();
    ASSERT_NE(obstacle, nullptr) << path;
    // GetComponent on the root is deliberate: a collider on a child would satisfy a search through
    // the children, but its contacts would not reach the Obstacle.
    EXPECT_NE(root->GetComponent<engine::Collider>(), nullptr) << path;
    EXPECT_TRUE(obstacle->hitParticleEffect) << path;
  }
  for (const char* path :
       {"templates/world/coin", "templates/world/coin_stack", "templates/world/target_coins"}) {
    engine::GameObject* root = Build(path);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->GetComponent<game::Coins>(), nullptr) << path;
    EXPECT_NE(root->GetComponent<engine::Collider>(), nullptr) << path;
  }
  engine::GameObject* chest = Build("templates/world/coin_chest");
  ASSERT_NE(chest, nullptr);
  auto* coinChest = chest->GetComponent<game::CoinChest>();
  ASSERT_NE(coinChest, nullptr);
  // The reference must be the collider on the chest's own object, because contacts with a collider
  // elsewhere would not reach the CoinChest.
  EXPECT_EQ(coinChest->chestCollider.Get(), chest->GetComponent<engine::Collider>());
  EXPECT_TRUE(coinChest->coinChestAnimEventForwarder);
  EXPECT_EQ(&coinChest->coinChestAnimEventForwarder->Owner(),
            &coinChest->coinChestAnimator->Owner())
      << "clip events reach the animator's own object";
  engine::GameObject* missile = Build("templates/world/missile");
  ASSERT_NE(missile, nullptr);
  const auto& components = missile->Components();
  // This guards the index below and requires at least one more component beside the Obstacle.
  ASSERT_GE(components.size(), 2u);
  // The position in the list matters here, not just the presence: moving the Obstacle away from
  // index 0 in the template fails this check.
  EXPECT_NE(dynamic_cast<game::Obstacle*>(components[0].get()), nullptr)
      << "the Obstacle must hear the hit before the Missile removes the object";
  for (const char* path : {"templates/world/island_gate", "templates/world/bridge_gate"}) {
    engine::GameObject* root = Build(path);
    ASSERT_NE(root, nullptr);
    auto* gate = root->GetComponent<game::Gate>();
    ASSERT_NE(gate, nullptr) << path;
    ASSERT_TRUE(gate->doorCollider) << path;
    // For a gate the contact arrives at the door, so the collider is required on the object of
    // doorCollider and not on the gate's root.
    EXPECT_NE(gate->doorCollider->GetComponent<engine::Collider>(), nullptr) << path;
    EXPECT_FALSE(gate->bricksParent->Children().empty()) << path;
  }
}

}  // namespace
}  // namespace world_test
