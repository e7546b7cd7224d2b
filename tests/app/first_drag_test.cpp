// The first minute of a new player: on level 1, from a fresh save, the
// player touches to start and drags straight ahead. The monster must walk
// from its start to the island's gate without running into anything that
// hurts. The game is booted as the binary boots it and steered with the
// stick, as a finger does.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/game_app.h"
#include "engine/input/input.h"
#include "game/character/player_character.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"
#include "game/level/level_segment.h"
#include "game/level/start_segment.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

class FirstDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    app::AppOptions options;
    options.headless = true;
    options.dataDir = dir.String();
    game = std::make_unique<app::GameApp>(options);
    game->AddEventObserver([this](const std::string& event, const std::string&) {
      if (event == "onLevelGenerationComplete") generated = true;
      if (event == "onGameStateEntered") onIsland = true;
      if (event == "onPlayerHitObstacle") ++obstacleHits;
      if (event == "onGameLostStateEntered") lost = true;
      if (event == "onRunnerStateEntered") onBridge = true;
    });
    ASSERT_TRUE(game->Boot());
    for (int i = 0; i < 600 && !generated; ++i) game->Step(kFrame);
    ASSERT_TRUE(generated);
    input = game->GetEngine().GetModule<engine::Input>();
    ASSERT_NE(input, nullptr);
  }
  void TearDown() override {
    if (game) game->Quit();
    game.reset();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) game->Step(kFrame);
  }

  test_support::ScratchDir dir{"first-drag"};
  std::unique_ptr<app::GameApp> game;
  engine::Input* input = nullptr;
  bool generated = false;
  bool onIsland = false;
  bool onBridge = false;
  bool lost = false;
  int obstacleHits = 0;
};

TEST_F(FirstDrag, AStraightDragOnLevelOneReachesTheGateWithoutAHit) {
  ASSERT_EQ(game::SaveDataManager::SceneInstance()->CurrentLevel(), 1);
  Steps(30);
  // The first touch starts play.
  const glm::vec2 centre{270.0f, 700.0f};
  input->Program().Press(centre);
  Steps(2);
  input->Program().Release();
  for (int i = 0; i < 300 && !onIsland; ++i) game->Step(kFrame);
  ASSERT_TRUE(onIsland);

  game::PlayerCharacter* player = game::LevelManager::SceneInstance()->PlayerCharacter();
  ASSERT_NE(player, nullptr);
  game::StartSegment* start = game::StartSegment::SceneInstance();
  ASSERT_NE(start, nullptr);
  engine::Transform* exit = start->GetLevelSegment()->Exit();
  ASSERT_NE(exit, nullptr);
  const glm::vec3 from = player->GetTransform().Position();
  const glm::vec3 gate = exit->Position();
  // The gate stands straight ahead of the start: a drag up the screen aims at it.
  ASSERT_GT(gate.z - from.z, 10.0f);
  ASSERT_LT(std::abs(gate.x - from.x), 1.0f);

  // One drag straight up the screen, held for up to twenty seconds.
  input->Program().Press(centre);
  Steps(2);
  input->Program().MoveTo(centre + glm::vec2(0.0f, -150.0f));
  const float gateArea = gate.z - 3.0f;
  for (int i = 0; i < 1200 && !onBridge && !lost; ++i) {
    game->Step(kFrame);
    if (player->GetTransform().Position().z >= gateArea) break;
  }
  input->Program().Release();

  EXPECT_EQ(obstacleHits, 0) << "nothing that hurts stands on the way to the gate";
  EXPECT_FALSE(lost);
  EXPECT_TRUE(onBridge || player->GetTransform().Position().z >= gateArea)
      << "the monster stopped at z " << player->GetTransform().Position().z << ", the gate is at z "
      << gate.z;
  EXPECT_LT(std::abs(player->GetTransform().Position().x - from.x), 1.5f)
      << "a straight drag walks a straight line";
}

}  // namespace
