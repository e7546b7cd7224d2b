// The monster's mouth in the shipped game: a monster of every size eats the
// food of its level and below, and bumps into food that is too big, from
// whichever side it comes. The game is booted as the binary boots it; the
// monster is steered with the stick, as a player's finger does.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/game_app.h"
#include "engine/assets/templates.h"
#include "engine/input/input.h"
#include "game/character/character_levels_data.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"
#include "game/world/food.h"
#include "game/world/food_data.h"
#include "game/world/food_spawner.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

// Where on its level's health range the monster is: its smallest or its
// biggest size at that level.
enum class Size { Smallest, Biggest };

// The direction the finger drags the stick, on screen (y down); the food
// lies that way from the monster, in world axes (screen up is world +z).
struct Approach {
  const char* name;
  glm::vec2 drag;
};
constexpr Approach kApproaches[] = {
    {"ahead", {0.0f, -1.0f}},
    {"from the side", {1.0f, 0.0f}},
    {"diagonally", {-0.7071f, -0.7071f}},
};

class MouthReach : public ::testing::Test {
 protected:
  void Boot() {
    game.reset();  // the last game lets go of its save before a fresh one
    dir.emplace("mouth");
    app::AppOptions options;
    options.headless = true;
    options.dataDir = dir->String();
    game = std::make_unique<app::GameApp>(options);
    game->AddEventObserver([this](const std::string& event, const std::string&) {
      if (event == "onLevelGenerationComplete") generated = true;
      if (event == "onGameStateEntered") onIsland = true;
      if (event == "onTooWeakFoodHit") ++tooWeakHits;
    });
    ASSERT_TRUE(game->Boot());
    for (int i = 0; i < 600 && !generated; ++i) game->Step(kFrame);
    ASSERT_TRUE(generated);
    Steps(30);
    // The first touch of the level, as a player gives it.
    input = game->GetEngine().GetModule<engine::Input>();
    ASSERT_NE(input, nullptr);
    input->Program().Press({270, 700});
    Steps(2);
    input->Program().Release();
    for (int i = 0; i < 300 && !onIsland; ++i) game->Step(kFrame);
    ASSERT_TRUE(onIsland);
    auto* levels = game::LevelManager::SceneInstance();
    ASSERT_NE(levels, nullptr);
    player = levels->PlayerCharacter();
    ASSERT_NE(player, nullptr);
  }
  void TearDown() override {
    if (game) game->Quit();
    game.reset();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) game->Step(kFrame);
  }

  // Health at the smallest or biggest size of `level`.
  int HealthFor(int level, Size size) const {
    const game::CharacterLevelsData* data = player->CurrentCharacterData();
    const int low = level == 1 ? 1 : data->GetLevelData(level - 1).requiredHealthToEvolve;
    const int high = data->GetLevelData(level).requiredHealthToEvolve - 1;
    return size == Size::Smallest ? low : high;
  }

  // The current food type's template for `level`, as a spawner makes it.
  const engine::TemplateRef& FoodTemplate(int level) const {
    const game::GameSettings* settings = game::AssetAccessor::Instance()->GameSettings();
    const game::FoodData* food =
        game::CurrentFoodData(game->GetEngine(), *settings, game::SaveDataManager::SceneInstance());
    return level == 1   ? food->Level1Prefab()
           : level == 2 ? food->Level2Prefab()
                        : food->Level3Prefab();
  }

  std::optional<test_support::ScratchDir> dir;
  std::unique_ptr<app::GameApp> game;
  engine::Input* input = nullptr;
  game::PlayerCharacter* player = nullptr;
  bool generated = false;
  bool onIsland = false;
  int tooWeakHits = 0;
};

struct ReachCase {
  int characterLevel;
  Size size;
  int foodLevel;
};

TEST_F(MouthReach, EveryMonsterEatsFoodOfItsLevelAndBelowFromEverySide) {
  const ReachCase cases[] = {
      {1, Size::Smallest, 1}, {1, Size::Smallest, 2}, {1, Size::Biggest, 1},
      {1, Size::Biggest, 3},  {2, Size::Smallest, 1}, {2, Size::Smallest, 2},
      {2, Size::Smallest, 3}, {2, Size::Biggest, 1},  {2, Size::Biggest, 2},
      {3, Size::Smallest, 1}, {3, Size::Smallest, 2}, {3, Size::Smallest, 3},
      {3, Size::Biggest, 1},  {3, Size::Biggest, 2},  {3, Size::Biggest, 3},
  };
  for (const ReachCase& c : cases) {
    for (const Approach& approach : kApproaches) {
      SCOPED_TRACE(::testing::Message() << "monster level " << c.characterLevel
                                        << (c.size == Size::Smallest ? " smallest" : " biggest")
                                        << ", food level " << c.foodLevel << ", " << approach.name);
      // A fresh game each time: a monster never shrinks back into a smaller body.
      Boot();
      if (HasFatalFailure()) return;
      player->SetCurrentHealth(HealthFor(c.characterLevel, c.size));
      ASSERT_EQ(player->CurrentLevel(), c.characterLevel);
      // Far out to the side of the island, on the ground's level, where
      // nothing else stands; the monster grows to its size meanwhile.
      engine::Transform& t = player->GetTransform();
      t.SetPosition(t.Position() + glm::vec3(400.0f, 0.0f, 0.0f));
      Steps(60);
      const glm::vec3 start = t.Position();
      const glm::vec3 towards = glm::normalize(glm::vec3(approach.drag.x, 0.0f, -approach.drag.y));
      engine::InstantiateOptions at;
      at.position = glm::vec3(start.x, start.y - 1.0f, start.z) + towards * 4.0f;
      engine::GameObject* object = game->GetEngine().GetModule<engine::Templates>()->Instantiate(
          FoodTemplate(c.foodLevel), at);
      ASSERT_NE(object, nullptr);
      engine::Ref<game::Food> food(object->GetComponentInChildren<game::Food>());
      ASSERT_TRUE(food);
      tooWeakHits = 0;

      const glm::vec2 centre{270.0f, 600.0f};
      input->Program().Press(centre);
      Steps(2);
      input->Program().MoveTo(centre + approach.drag * 150.0f);
      Steps(60);
      input->Program().Release();
      Steps(5);

      const bool edible = c.characterLevel >= c.foodLevel;
      EXPECT_EQ(!food, edible);
      if (!edible) {
        EXPECT_GE(tooWeakHits, 1);
        const float travelled = glm::dot(t.Position() - start, towards);
        EXPECT_LT(travelled, 4.0f) << "too big food stops the monster";
      }
      game->Quit();
      game.reset();
      generated = onIsland = false;
    }
  }
}

}  // namespace
