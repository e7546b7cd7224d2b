// The one wiring of the shipped game: every hook it needs is filled, the
// boot check names any that is not, and the hooks it fills answer as the
// game's rules say.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "app/game_app.h"
#include "engine/base/random.h"
#include "engine/camera/camera.h"
#include "game/boot/hook_check.h"
#include "game/character/character.h"
#include "game/character/character_levels_data.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/flow/flow_hooks.h"
#include "game/level/level_world_hooks.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The shipped game, as the binary builds it, on a fresh data folder, run
// until the game scene is up.
class ShippedGame : public ::testing::Test {
 protected:
  // Steps until the save manager of the game scene exists, for at most 30 frames, then ten frames
  // more so the scene can settle. If an ASSERT fails here, gtest skips the test body, which is why
  // the tests can use the save manager without checking it for null.
  void SetUp() override {
    options.headless = true;
    options.dataDir = scratch.String();
    game = std::make_unique<app::GameApp>(options);
    ASSERT_TRUE(game->Boot());
    for (int i = 0; i < 30 && !game::SaveDataManager::SceneInstance(); ++i) Step();
    for (int i = 0; i < 10; ++i) Step();
    ASSERT_NE(game::SaveDataManager::SceneInstance(), nullptr);
  }
  void Step() { game->Step(1.0f / 60.0f); }
  engine::Engine& Engine() { return game->GetEngine(); }

  // Declared before game and so destroyed after it: the folder object outlives the game that keeps
  // its data there.
  test_support::ScratchDir scratch{"boot-check"};
  app::AppOptions options;
  std::unique_ptr<app::GameApp> game;
};

TEST_F(ShippedGame, FillsEveryRequiredHook) {
  for (const game::HookState& hook : game::HookStates(Engine())) {
    SCOPED_TRACE(hook.name);
    // A hook that names something in waitsFor may still be empty at this point, so only the others
    // have to be filled. CheckHooks below must return nothing all the same, so a waiting hook must
    // not count as a failure.
    if (hook.waitsFor.empty()) {
      EXPECT_TRUE(hook.filled);
    }
  }
  EXPECT_TRUE(game::CheckHooks(Engine()).empty());
  EXPECT_EQ(Engine().GetLog().ErrorCount(), 0);
}

TEST_F(ShippedGame, TheBootCheckNamesAnEmptiedRequiredHook) {
  struct Case {
    std::string name;
    std::function<void(engine::Engine&)> clear;
  };
  // One hook from each of the three hook sets, with a function that empties just that one. The
  // name has to match the text CheckHooks returns, letter for letter.
  const Case cases[] = {
      {"CharacterHooks.mainCameraPosition",
       [](engine::Engine& e) { game::CharacterHooks::Of(e).mainCameraPosition = nullptr; }},
      {"LevelWorldHooks.chooseBossTemplate",
       [](engine::Engine& e) {
         e.GetModule<game::LevelWorldHooks>()->chooseBossTemplate = nullptr;
       }},
      {"FlowHooks.isScreenSwitching",
       [](engine::Engine& e) { game::FlowHooks::Of(e).isScreenSwitching = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture capture(Engine().GetLog());
    auto& character = game::CharacterHooks::Of(Engine());
    auto& flow = game::FlowHooks::Of(Engine());
    auto& level = *Engine().GetModule<game::LevelWorldHooks>();
    // Put back what the case clears, so the next case sees one empty hook.
    auto camera = character.mainCameraPosition;
    // All three hooks are saved and put back in every round, whichever one the case clears, so the
    // loop needs no restore function per case.
    auto boss = level.chooseBossTemplate;
    auto switching = flow.isScreenSwitching;
    c.clear(Engine());
    // Compared with a list of exactly one name, so reporting a hook that is still filled fails as
    // surely as missing the empty one.
    EXPECT_EQ(game::CheckHooks(Engine()), std::vector<std::string>{c.name});
    EXPECT_TRUE(capture.Contains("boot: hook " + c.name + " is empty"));
    character.mainCameraPosition = camera;
    level.chooseBossTemplate = boss;
    flow.isScreenSwitching = switching;
  }
}

TEST_F(ShippedGame, TheMainCameraPositionIsTheLiveCamerasWorldPosition) {
  // No frame is stepped between this call and the reading of the camera below, so both see the
  // same position.
  auto position = game::CharacterHooks::Of(Engine()).mainCameraPosition();
  ASSERT_TRUE(position.has_value());
  engine::Camera* camera = engine::Camera::Main(Engine());
  ASSERT_NE(camera, nullptr);
  const glm::vec3 expected = camera->GetTransform().Position();
  EXPECT_FLOAT_EQ(position->x, expected.x);
  EXPECT_FLOAT_EQ(position->y, expected.y);
  EXPECT_FLOAT_EQ(position->z, expected.z);
}

// Bosses come from the unlocked characters' lists only, and from all of them.
TEST_F(ShippedGame, TheBossIsOneOfAnUnlockedCharactersBossTemplates) {
  auto& save = *game::SaveDataManager::SceneInstance();
  auto& choose = Engine().GetModule<game::LevelWorldHooks>()->chooseBossTemplate;
  const game::GameSettings& settings = *game::AssetAccessor::Instance()->GameSettings();
  // Gathers the boss paths of the given character ids from the common and rare lists. Empty
  // references are skipped, and a boss shared by two characters counts once because the result is
  // a set.
  auto bossesOf = [&settings](const std::vector<int>& ids) {
    std::set<std::string> bosses;
    for (const auto* list : {&settings.commonCharacters, &settings.rareCharacters})
      for (const auto& ref : *list)
        if (ref && std::find(ids.begin(), ids.end(), ref->CharacterID()) != ids.end())
          for (const auto& boss : ref->BossPrefabs()) bosses.insert(boss.Path());
    return bosses;
  };
  const std::vector<int> cases[] = {{1}, {3}, {2, 3}, {1, 2, 3, 4, 5}};
  for (const auto& unlocked : cases) {
    SCOPED_TRACE(unlocked.size());
    // Locks ids 1 to 6 first, so neither the fresh save's own unlocks nor those of the case before
    // widen the choice.
    for (int id = 1; id <= 6; ++id) save.SetCharacterUnlocked(id, false);
    for (int id : unlocked) save.SetCharacterUnlocked(id, true);
    const std::set<std::string> expected = bossesOf(unlocked);
    ASSERT_FALSE(expected.empty());
    // The fixed seed hands the hook the same random sequence on each run. 300 draws are plenty for
    // a small roster: with ten equally likely bosses, the chance of missing a given one is 0.9 to
    // the power 300, about 2 in 10^14.
    engine::Random random(7);
    std::set<std::string> seen;
    for (int i = 0; i < 300; ++i) seen.insert(choose(random));
    // Set equality checks both directions: no boss of a locked character turns up, and no boss of
    // an unlocked one is left out.
    EXPECT_EQ(seen, expected);
  }
  for (int id = 1; id <= 6; ++id) save.SetCharacterUnlocked(id, false);
  engine::Random random(7);
  EXPECT_EQ(choose(random), "") << "no unlocked character, no boss of the roster";
}

}  // namespace
