// Where the kicked boss lands in the shipped game: the score block under it
// for a range of launch powers, of monster health and of final taps. The
// game is booted as the binary boots it; the test then does what the fight
// does at the kick (the fall gravity, the launch, the final taps) and reads
// the block the boss came down on.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/game_app.h"
#include "engine/physics/physics_world.h"
#include "game/boss/boss.h"
#include "game/character/character_levels_data.h"
#include "game/character/player_character.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_settings.h"
#include "game/flow/level_manager.h"
#include "game/level/level_generator.h"

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

struct LandingCase {
  float power;        // the launch gauge at the kick's impact, 0..1
  float healthShare;  // the monster's health over its maximum
  int finalTaps;      // 0, 1 or 2, as fast as the fight accepts them
  int lowest;         // the block multipliers the boss may land on
  int highest;
};

class KickLanding : public ::testing::Test {
 protected:
  void TearDown() override {
    if (game) game->Quit();
    game.reset();
    fs::remove_all(dir);
  }

  // Boots a fresh game to the standing boss of level 1; then launches it.
  int Land(const LandingCase& c) {
    dir = fs::temp_directory_path() / ("chompion-kick-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    app::AppOptions options;
    options.headless = true;
    options.dataDir = dir.string();
    game = std::make_unique<app::GameApp>(options);
    bool generated = false, landed = false;
    game->AddEventObserver([&](const std::string& event, const std::string&) {
      if (event == "onLevelGenerationComplete") generated = true;
      if (event == "onBossHitWater") landed = true;
    });
    EXPECT_TRUE(game->Boot());
    for (int i = 0; i < 600 && !generated; ++i) game->Step(kFrame);
    EXPECT_TRUE(generated);
    Steps(10);
    game::Boss* boss = game::Boss::SceneInstance();
    game::PlayerCharacter* player = game::LevelManager::SceneInstance()->PlayerCharacter();
    const game::GameSettings* settings = game::AssetAccessor::Instance()->GameSettings();
    if (!boss || !player || !settings) {
      ADD_FAILURE() << "no boss, player or settings";
      return -1;
    }
    const int maxHealth = player->CurrentCharacterData()->MaxHealth();
    player->SetCurrentHealth(
        static_cast<int>(c.healthShare * static_cast<float>(maxHealth) + 0.5f));
    Steps(2);

    game->GetEngine().GetModule<engine::PhysicsWorld>()->SetGravity(
        glm::vec3(0.0f, -settings->BossFallGravity(), 0.0f));
    boss->PushBack(c.power);
    // Final taps: the first once the delay is over, the second a second later.
    float time = 0.0f;
    int taps = 0;
    for (int i = 0; i < 60 * 15 && !landed; ++i) {
      const float due = settings->TimeDelayForFinalTap() + static_cast<float>(taps) * 1.0f;
      if (taps < c.finalTaps && time >= due) {
        ++taps;
        boss->ApplyFinalTapForce(taps > 1);
      }
      game->Step(kFrame);
      time += kFrame;
    }
    EXPECT_TRUE(landed);
    return game::LevelGenerator::SceneInstance()->GetBonusMultiplierForEndPosition(
        boss->RagdollRootPosition());
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) game->Step(kFrame);
  }

  fs::path dir;
  std::unique_ptr<app::GameApp> game;
};

TEST_F(KickLanding, TheLaunchPowerDecidesTheBlockTheBossLandsOn) {
  // A half-grown monster of the first levels, a full-grown one later; a
  // weak kick, an average one and a full gauge; with and without final taps.
  const LandingCase cases[] = {
      {0.0f, 0.5f, 0, 1, 2}, {0.5f, 0.5f, 0, 1, 2}, {0.5f, 0.5f, 2, 1, 3}, {1.0f, 0.5f, 2, 1, 3},
      {0.0f, 1.0f, 0, 1, 3}, {0.5f, 1.0f, 2, 2, 6}, {1.0f, 1.0f, 0, 5, 9}, {1.0f, 1.0f, 2, 5, 11},
  };
  for (const LandingCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "power " << c.power << ", health share " << c.healthShare
                                      << ", final taps " << c.finalTaps);
    const int multiplier = Land(c);
    EXPECT_GE(multiplier, c.lowest);
    EXPECT_LE(multiplier, c.highest);
    game->Quit();
    game.reset();
  }
}

}  // namespace
