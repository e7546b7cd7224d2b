// The content rules --check-assets applies to characters and foods: on the
// game's own content, and on a small broken set where each rule must fire.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "engine/render/render_components.h"
#include "game/world/food.h"
#include "game/world/food_data.h"
#include "game/world/world_components.h"
#include "tests/game/character/character_fixture.h"

#include "engine/animation/animation_system.h"
#include "engine/physics/physics_def.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/ui.h"
#include "game/character/renderer_components.h"
#include "game/character/steering_components.h"
#include "game/hud/health_bars.h"

namespace game::testing {
namespace {

// CHOMPION_ROOT names the repository root when it is set. Without it the test has to be started
// from the repository root, because the current directory is used instead.
fs::path RepoAssets() {
  const char* root = std::getenv("CHOMPION_ROOT");
  return (root ? fs::path(root) : fs::current_path()) / "assets";
}

// Only the kinds and checks of characters and foods; templates are checked
// by the game's own --check-assets with every component type registered.
engine::AssetErrors CheckCharactersAndFoods(const fs::path& root,
                                            const engine::ComponentRegistry& registry) {
  // Declared before the assets that take it, so it is destroyed after them. The console can stay
  // off because the errors reach the caller through the return value.
  engine::Log log;
  log.SetConsoleEnabled(false);
  engine::Assets assets(root, log);
  RegisterCharacterContent(assets);
  // Food registration also takes the component registry, because the outcome of the food rules
  // depends on whether the Food type is registered in it. Both registrations come before CheckAll,
  // which takes no arguments and goes by what the assets object already holds.
  RegisterFoodContent(assets, registry);
  return assets.CheckAll();
}

// Puts each error on its own line, so a test can search the whole result with one find and print
// it on failure. No errors give an empty string.
std::string Joined(const engine::AssetErrors& errors) {
  std::string out;
  for (const auto& e : errors) out += e.ToString() + "\n";
  return out;
}

TEST(ContentRules, TheGamesCharactersAndFoodsPass) {
  engine::Engine engine;
  RegisterWorldComponents(engine.Registry());  // every food template must carry a Food
  const engine::AssetErrors errors = CheckCharactersAndFoods(RepoAssets(), engine.Registry());
  EXPECT_TRUE(errors.empty()) << Joined(errors);
}

// The character, boss, food and effect templates build with the engine's
// component types and the scene helpers.
TEST(ContentRules, TheGamesCharacterFoodAndEffectTemplatesBuild) {
  engine::EngineDef def;
  def.logToConsole = false;
  engine::Engine engine(def);
  auto& registry = engine.Registry();
  engine::RegisterRenderComponents(registry);
  engine::RegisterPhysicsComponents(registry);
  engine::RegisterParticleComponents(registry);
  RegisterUtilComponents(registry);
  RegisterCharacterComponents(registry);
  RegisterWorldComponents(registry);
  RegisterSteeringComponents(registry);
  RegisterCharacterRendererComponents(registry);
  engine::RegisterAnimationComponents(registry);
  engine::RegisterUiComponents(registry);  // the bar over the player
  RegisterHealthBarComponents(registry);
  auto& assets = engine.SetModule(std::make_shared<engine::Assets>(RepoAssets(), engine.GetLog()));
  // Templates are built on the assets module, so that module has to be set first.
  auto& templates = engine.SetModule(std::make_shared<engine::Templates>(engine, assets));
  engine::InstallPhysics(engine, engine::LoadPhysicsDef(assets));  // the "Player" layer
  int checked = 0;
  // One list collects the errors of the three folders, so a broken template does not hide the ones
  // after it.
  engine::AssetErrors errors;
  for (const char* folder : {"templates/characters", "templates/foods", "templates/effects"}) {
    for (const std::string& path : assets.List(folder)) {
      templates.Check(path, errors);
      ++checked;
    }
  }
  // With a wrong assets root the lists could be empty, and the error check below would then pass
  // without having looked at a template. The count covers the three folders together.
  EXPECT_GT(checked, 0);
  EXPECT_TRUE(errors.empty()) << Joined(errors);
}

// Adds nothing to the scene fixture; it gives these tests a suite name of their own.
class BrokenContentTest : public CharacterScene {};

TEST_F(BrokenContentTest, EachRuleAcrossRecordsFires) {
  // Character one keeps its 10 / 30 / 60 / 100; a third character loses its
  // boss and takes character two's ID.
  nlohmann::json third = nlohmann::json::parse(std::ifstream(root / "data/characters/two.json"));
  // The copy keeps character two's ID, which sets off the duplicate rule, and the empty list sets
  // off the boss rule.
  third["bossPrefabs"] = nlohmann::json::array();
  Write("data/characters/three.json", third);
  // The last bands are 30 and 40 wide for character one, 25 for the others.
  auto food = [&](const std::string& name, int health, int requiredLevel) {
    // The Food component sits on the child "Model" and not on the template's root, so the rules
    // have to look below the root to find it.
    Write("templates/test/" + name + ".json",
          {{"name", name},
           {"children",
            {{{"name", "Model"},
              {"components",
               {{{"type", "Food"}, {"health", health}, {"requiredLevel", requiredLevel}}}}}}}});
  };
  // Breaks no rule; the last check of this test relies on that.
  food("small", 3, 1);
  // 26 still fits the 30 and 40 of character one, so the expected message names character 2 and
  // its 25. The required level matches the level 2 slot, which leaves health as the only fault.
  food("greedy", 26, 2);     // one more than the narrowest band
  // A health of 10 fits the bands, so only the level is wrong: the template goes in the level 3
  // slot but asks for 2.
  food("misplaced", 10, 2);  // the level 3 template at level 2
  // Only food 301 is written, hence the expected messages about 302 and 309.
  Write("data/foods/apple.json", {{"foodID", 301},
                                  {"foodName", "Apple"},
                                  {"level1Prefab", "templates/test/small"},
                                  {"level2Prefab", "templates/test/greedy"},
                                  {"level3Prefab", "templates/test/misplaced"}});
  GameSettings settings = MakeSettings();
  // Appended after the fixture's two characters, so it gets index 2, the one the expected messages
  // name.
  settings.commonCharacters.emplace_back("data/characters/three");
  settings.requiredLevelForGateOpen = 4;
  WriteSettings(settings);

  engine::Engine engine;
  engine.Registry().Register<Food>("Food");
  const engine::AssetErrors errors = CheckCharactersAndFoods(root, engine.Registry());
  const std::string all = Joined(errors);
  // Each message is looked up as a substring, so the order of the errors and further errors do not
  // matter.
  for (const char* expected : {
           "commonCharacters[2]: character ID 2 is already used by commonCharacters[1]",
           "commonCharacters[2]: character 2 has no boss template to fight",
           "requiredLevelForGateOpen: level 4 is beyond the levels character 1 can reach",
           "foodData: no food with ID 302",
           "foodData: no food with ID 309",
           "templates/test/greedy.json: Food component 0: health 26 is larger than the band of "
           "level 3 of character 2 (25)",
           "templates/test/misplaced.json: Food component 0: requiredLevel must be 3",
       }) {
    EXPECT_NE(all.find(expected), std::string::npos) << "missing: " << expected << "\n" << all;
  }
  // Searching for the path alone catches a message from whichever rule might wrongly fire on the
  // valid template.
  EXPECT_EQ(all.find("templates/test/small.json"), std::string::npos) << all;
}

// Checks the same content twice and changes only the registry in between, so a difference in the
// result comes from the Food type being registered.
TEST_F(BrokenContentTest, FoodTemplatesNeedAFoodComponentOnceTheTypeExists) {
  Write("data/foods/apple.json", {{"foodID", 301},
                                  {"foodName", "Apple"},
                                  {"level1Prefab", "templates/test/boss"},
                                  {"level2Prefab", "templates/test/boss"},
                                  {"level3Prefab", "templates/test/boss"}});
  WriteSettings(MakeSettings());
  engine::Engine engine;
  const std::string before = Joined(CheckCharactersAndFoods(root, engine.Registry()));
  EXPECT_EQ(before.find("holds no Food component"), std::string::npos) << before;
  engine.Registry().Register<Food>("Food");
  // Each call builds its own assets object, so the second check starts afresh and keeps nothing
  // from the first.
  const std::string after = Joined(CheckCharactersAndFoods(root, engine.Registry()));
  EXPECT_NE(after.find("templates/test/boss.json: the level 1 food of food 301 holds no Food "
                       "component"),
            std::string::npos)
      << after;
}

}  // namespace
}  // namespace game::testing
