#include <cmath>

#include "tests/game/flow/flow_fixture.h"

namespace flow_test {
namespace {

using game::save_keys::kCurrentSkinLevel;

// The frame (counted from the game scene's creation) in which generation was
// first seen complete, and the one in which the main menu came up.
struct ReadyFrames {
  int generationComplete = -1;
  int mainMenu = -1;
};

class LevelManagerTest : public FlowScene {
 protected:
  ReadyFrames WatchLoading(int maxFrames = 400) {
    ReadyFrames seen;
    for (int frame = 0; frame < maxFrames && seen.mainMenu < 0; ++frame) {
      Step();
      auto* generator = game::LevelGenerator::SceneInstance();
      if (seen.generationComplete < 0 && generator && generator->GenerationComplete())
        seen.generationComplete = frame;
      auto* menu = game::MainMenuState::SceneInstance();
      if (menu && menu->IsActiveAndEnabled()) seen.mainMenu = frame;
    }
    return seen;
  }
};

TEST_F(LevelManagerTest, MainMenuComesUpOnceGenerationIsDoneAndTheMinimumLoadingTimeIsOver) {
  struct Case {
    float minimumLoadingScreenTime;
    int minFramesAfterCreation;  // the menu never comes up before this many updates
    int maxFramesAfterCreation;
  };
  // The level generates in a handful of frames: a zero minimum shows the menu
  // in the first frame the manager sees generation complete; one second of
  // minimum holds it back for 60 frames of 1/60 s.
  const Case cases[] = {{0.0f, 0, 0}, {1.0f, 60, 61}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minimumLoadingScreenTime);
    options.minimumLoadingScreenTime = c.minimumLoadingScreenTime;
    Start();
    LoadLoadingScene();
    ASSERT_TRUE(StepUntil([this] { return Manager() != nullptr; }));
    const int created = engine->GetTime().frameCount;
    const ReadyFrames seen = WatchLoading();
    ASSERT_GE(seen.generationComplete, 0);
    ASSERT_GE(seen.mainMenu, 0);
    if (c.minimumLoadingScreenTime == 0.0f) {
      // Generation completes in the sequence stage, after the manager's update.
      EXPECT_EQ(seen.mainMenu, seen.generationComplete + 1);
    } else {
      const int updates = engine->GetTime().frameCount - created;
      EXPECT_GE(updates, c.minFramesAfterCreation);
      EXPECT_LE(updates, c.maxFramesAfterCreation + 1);
      EXPECT_GT(seen.mainMenu, seen.generationComplete + 1);
    }
    EXPECT_FALSE(Manager()->Enabled());
    EXPECT_EQ(Count("onLevelGenerationStarted"), 1);
    EXPECT_EQ(Count("onLevelGenerationComplete"), 1);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
    Shutdown();
  }
}

TEST_F(LevelManagerTest, MainMenuIsAlreadyEnabledWhenLevelGenerationCompleteIsRaised) {
  Start();
  bool menuEnabledOnEvent = false;
  buildGameSceneExtra = [&](engine::Scene& scene) {
    struct Probe : engine::Component {
      std::function<void()> onReady;
      void OnCreate() override {
        game::GameEvents::SceneInstance()->onLevelGenerationComplete.AddListener(
            this, [this] { onReady(); });
      }
    };
    scene.CreateObject("Probe").AddComponent<Probe>().onReady = [&] {
      menuEnabledOnEvent = game::MainMenuState::SceneInstance()->IsActiveAndEnabled();
    };
  };
  LoadLoadingScene();
  ASSERT_TRUE(StepUntil([this] { return Count("onLevelGenerationComplete") == 1; }));
  EXPECT_TRUE(menuEnabledOnEvent);
}

TEST_F(LevelManagerTest, LevelIsReadyOnlyOnceTheScreenManagerIsIdle) {
  // A switch to the in-game screen asked for while the loading screen's
  // switch still runs would be dropped, so the manager waits for it.
  Start();
  screens.switching = true;
  LoadLoadingScene();
  ASSERT_TRUE(StepUntil([] {
    auto* generator = game::LevelGenerator::SceneInstance();
    return generator && generator->GenerationComplete();
  }));
  Step(30);
  EXPECT_EQ(Count("onLevelGenerationComplete"), 0);
  EXPECT_EQ(EnabledPhase(), "");
  screens.switching = false;
  Step();
  EXPECT_EQ(Count("onLevelGenerationComplete"), 1);
  EXPECT_EQ(EnabledPhase(), "MainMenuState");
}

TEST_F(LevelManagerTest, LevelStartSetsTheGlobalsAndUnlocksTheFirstCharacterAndFood) {
  Start();
  physics->SetGravity({0.0f, -3.0f, 0.0f});  // as a boss flight leaves it
  engine->GetTime().SetTimeScale(0.0f);      // as the won flow leaves it
  LoadLoadingScene();
  ASSERT_TRUE(StepUntil([this] { return Manager() != nullptr; }));
  EXPECT_EQ(physics->Gravity(), glm::vec3(0.0f, -9.81f, 0.0f));
  EXPECT_EQ(engine->GetTime().TimeScale(), 1.0f);
  EXPECT_TRUE(Save()->GetCharacterUnlocked(1));
  EXPECT_TRUE(Save()->GetFoodUnlocked(301));
  EXPECT_EQ(Count("onCharacterUnlocked"), 1);
  // No progression unlocks are authored: all are done, and the count is stored.
  EXPECT_EQ(Save()->NumberOfProgressionUnlocks(), 0);
  EXPECT_EQ(loadingStatistics, 1);

  ASSERT_TRUE(StepUntil([this] { return EnabledPhase() == "MainMenuState"; }));
  EXPECT_FALSE(Save()->RVWatchedInCurrentLevel());
  onRewardedVideoAdRewarded.Invoke();
  EXPECT_TRUE(Save()->RVWatchedInCurrentLevel());
  EXPECT_FALSE(Manager()->HasRunnerStateBeenEntered());
  Hub()->onRunnerStateEntered.Invoke();
  EXPECT_TRUE(Manager()->HasRunnerStateBeenEntered());
}

// ReloadLevel from level 3: what the level number and the skin level become.
struct ReloadCase {
  const char* name;
  bool increment;
  std::optional<int> storedSkinLevel;  // nothing: the key was never written
  int pendingSkinLevel;                // IsNeedSetSkintLevel
  int expectedLevel;
  int expectedSkinLevel;
  int expectedPending;
};

TEST_F(LevelManagerTest, ReloadLevelMovesTheLevelAndSkinLevelAsTheOutcomeSays) {
  const ReloadCase cases[] = {
      {"lost keeps both", false, 5, 0, 3, 5, 0},
      {"lost keeps a skin level that follows the level", false, std::nullopt, 0, 3, 3, 0},
      {"lost leaves a pending skin level pending", false, 5, 1, 3, 5, 1},
      {"won raises both", true, 5, 0, 4, 6, 0},
      // A fresh save: the skin level followed the level (3), so it becomes 4, not 5.
      {"won on a fresh save raises both by one", true, std::nullopt, 0, 4, 4, 0},
      // The pending skin level takes the new level (4), then rises with the win.
      {"won applies a pending skin level", true, 9, 1, 4, 5, 0},
      {"won applies a pending skin level on a fresh save", true, std::nullopt, 1, 4, 5, 0},
  };
  for (const ReloadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    store->SetInt(game::save_keys::kCurrentLevel, 3);
    if (c.storedSkinLevel) store->SetInt(kCurrentSkinLevel, *c.storedSkinLevel);
    store->SetInt(game::save_keys::kIsNeedSetSkintLevel, c.pendingSkinLevel);
    LoadLoadingScene();
    ASSERT_TRUE(StepUntil([this] { return EnabledPhase() == "MainMenuState"; }));
    game::LevelManager* first = Manager();
    engine::Ref<game::LevelManager> old(first);
    first->ReloadLevel(c.increment);
    EXPECT_EQ(Save()->CurrentLevel(), c.expectedLevel);
    EXPECT_EQ(Save()->CurrenSkintLevel(), c.expectedSkinLevel);
    EXPECT_EQ(Save()->IsNeedSetSkintLevel(), c.expectedPending);
    // The game scene comes again, and its level is the stored one.
    ASSERT_TRUE(StepUntil([&] { return !old && Manager(); }));
    ASSERT_TRUE(StepUntil([this] { return EnabledPhase() == "MainMenuState"; }));
    EXPECT_EQ(game::LevelGenerator::SceneInstance()->LevelNumber(), c.expectedLevel);
    EXPECT_EQ(Count("onSceneAboutToBeReloaded"), 1);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
    Shutdown();
  }
}

TEST_F(LevelManagerTest, ASecondReloadInTheSameSceneIsIgnored) {
  Boot();
  Save()->SetCurrentLevel(3);
  game::LevelManager* first = Manager();
  engine::Ref<game::LevelManager> old(first);
  first->ReloadLevel(true);
  first->ReloadLevel(true);  // a second press on the continue button
  Step();
  first->ReloadLevel(true);
  EXPECT_EQ(Save()->CurrentLevel(), 4);
  EXPECT_EQ(Save()->CurrenSkintLevel(), 4);
  ASSERT_TRUE(StepUntil([&] { return !old && Manager(); }));
  EXPECT_EQ(Save()->CurrentLevel(), 4);
  EXPECT_EQ(Count("onSceneAboutToBeReloaded"), 1);
  // The new scene's manager takes a request again.
  ASSERT_TRUE(StepUntil([this] { return EnabledPhase() == "MainMenuState"; }));
  Manager()->ReloadLevel(true);
  EXPECT_EQ(Save()->CurrentLevel(), 5);
}

TEST_F(LevelManagerTest, LevelOverrideHoldsTheLevelAlsoAfterAWin) {
  options.levelOverrideEnabled = true;
  options.levelOverride = 7;
  Boot();
  EXPECT_EQ(Save()->CurrentLevel(), 7);
  EXPECT_EQ(game::LevelGenerator::SceneInstance()->LevelNumber(), 7);
  game::LevelManager* first = Manager();
  engine::Ref<game::LevelManager> old(first);
  first->ReloadLevel(true);
  EXPECT_EQ(Save()->CurrentLevel(), 8);
  ASSERT_TRUE(StepUntil([&] { return !old && Manager(); }));
  EXPECT_EQ(Save()->CurrentLevel(), 7);
}

TEST_F(LevelManagerTest, AWinWithEveryProgressionUnlockDoneMovesTheLastUnlockLevel) {
  Boot();
  Save()->SetCurrentLevel(6);
  Save()->SetLastProgressionUnlockLevel(2);
  Manager()->ReloadLevel(false);
  EXPECT_EQ(Save()->LastProgressionUnlockLevel(), 2);
  Shutdown();

  Boot();
  Save()->SetCurrentLevel(6);
  Manager()->ReloadLevel(true);
  EXPECT_EQ(Save()->LastProgressionUnlockLevel(), 6);
}

}  // namespace
}  // namespace flow_test
