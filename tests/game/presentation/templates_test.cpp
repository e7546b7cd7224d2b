// The authored camera rig and island stick build cleanly from the game's own
// assets and work as the scene will use them.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/assets.h"
#include "engine/assets/templates.h"
#include "engine/camera/camera_system.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/character/steering_components.h"
#include "game/character/ui_analog_stick.h"
#include "game/core/game_events.h"
#include "game/presentation/camera_manager.h"
#include "game/presentation/presentation_components.h"
#include "game/presentation/runner_camera.h"
#include "tests/support/scene_test.h"

namespace game::testing {
namespace {

// The game's own assets, on an engine wired as the shipped game is.
class AuthoredTemplatesTest : public test_support::SceneTest {
 protected:
  // The definition is the game's own except for the assets folder, which is pointed at the
  // repository so that the authored templates are loaded. The hub and the player exist before a
  // test instantiates anything, so the rig can find them as it is built.
  void SetUp() override {
    game::GameDef def = MakeGameDef();
    def.assetsDir = test_support::RepoRoot() / "assets";
    ConnectEngine(std::move(def));
    CreateGameScene();
    hub = &engine->CreateGameObject("GameEvents").AddComponent<GameEvents>();
    player = &engine->CreateGameObject("Player");
  }

  GameEvents* hub = nullptr;
  // A bare object with the player's name and no PlayerCharacter: enough for the main menu shot to
  // follow, but not for the runner camera, whose follow target stays null.
  engine::GameObject* player = nullptr;
};

TEST_F(AuthoredTemplatesTest, TheCameraRigHasEveryShotAndFilmsThePhases) {
  engine::GameObject* rig = engine::Instantiate(*engine, "templates/cameras/camera_rig");
  ASSERT_NE(rig, nullptr);
  // A template can come back non-null and still have logged errors on the way, so the log is
  // checked as well as the pointer.
  EXPECT_EQ(capture->Errors(), std::vector<std::string>{});
  CameraManager* manager = CameraManager::SceneInstance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->Cameras().size(), 16u);
  EXPECT_NE(manager->MainCamera(), nullptr);
  EXPECT_EQ(manager->MainCamera(), manager->MainCameraWithSkybox());
  // Each shot is authored switched off, so none is live until the manager switches to it in
  // response to the hub's events below.
  for (const auto& camera : manager->Cameras()) {
    SCOPED_TRACE(camera->Owner().Name());
    EXPECT_FALSE(camera->Owner().ActiveSelf());
  }
  EXPECT_EQ(manager->CameraData().MainMenu()->Follow(), player);
  // The runner camera stays on to hear the level start.
  auto* runnerCamera = engine->FindObjectOfType<RunnerCamera>();
  ASSERT_NE(runnerCamera, nullptr);
  EXPECT_EQ(manager->CameraData().GameRunner()->Owner().Parent(), &runnerCamera->Owner());

  engine->Step(1.0f / 60.0f);
  hub->onLevelGenerationComplete.Invoke();
  engine->Step(1.0f / 60.0f);
  EXPECT_TRUE(manager->CameraData().MainMenu()->IsLive());
  hub->onRunnerStateEntered.Invoke();
  // 120 frames of 1/60 s are two seconds. The switch from the menu to the runner must be over by
  // then, because the menu camera is required to be no longer live.
  for (int i = 0; i < 120; ++i) engine->Step(1.0f / 60.0f);
  EXPECT_TRUE(manager->CameraData().GameRunner()->IsLive());
  EXPECT_FALSE(manager->CameraData().MainMenu()->IsLive());
  EXPECT_EQ(runnerCamera->followTarget.Get(), nullptr);  // no PlayerCharacter in this scene
}

TEST_F(AuthoredTemplatesTest, TheStickStartsHiddenAndTakesNoPresses) {
  engine::GameObject& canvas = engine->CreateGameObject("UI");
  canvas.AddComponent<engine::RectTransform>();
  canvas.AddComponent<engine::Canvas>();
  engine::InstantiateOptions options;
  // The stick is UI, so it is built under a canvas made here rather than at the root of the scene.
  options.parent = &canvas;
  engine::GameObject* root = engine::Instantiate(*engine, "templates/ui/stick", options);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(capture->Errors(), std::vector<std::string>{});
  auto* stick = root->GetComponent<UIAnalogStick>();
  ASSERT_NE(stick, nullptr);
  EXPECT_GT(stick->radius, 0.0f);
  for (engine::GameObject* image : {stick->bgImage.Get(), stick->analogStickImage.Get()}) {
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->ActiveSelf());
    // Being inactive hides the image only for now; with raycastTarget off it also takes no presses
    // once it is shown.
    EXPECT_FALSE(image->GetComponent<engine::Image>()->raycastTarget);
  }
}

}  // namespace
}  // namespace game::testing
