/*
 * Runs virtual cameras through a real engine, from components on game objects to the pose and
 * field of view of the main camera. A test sets up shots, steps the engine a frame at a time and
 * reads the events the brain raised, together with the resulting eye position. Shots compete by
 * priority, activation order and the active state of their objects, and the brain blends or cuts
 * between them. The last test builds the same components from JSON instead of code.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets/templates.h"
#include "engine/camera/camera.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_system.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

// Holds one engine with a scene and a main camera carrying both the Camera and its CameraBrain.
// The listeners turn brain events into text in events_, so a test can compare their order as well
// as their content. The component pointers are borrowed from objects made by the engine and are
// not deleted here.
class CameraComponentsTest : public testing::Test {
 protected:
  CameraComponentsTest() {
    RegisterCameraComponents(engine_.Registry());
    engine_.Scenes().CreateScene("Test");
    GameObject& main = engine_.CreateGameObject("MainCamera");
    camera_ = &main.AddComponent<Camera>();
    brain_ = &main.AddComponent<CameraBrain>();
    brain_->onCameraActivated.AddListener(nullptr, [this](VirtualCamera* to, VirtualCamera* from) {
      events_.push_back("activated " + Name(to) + " from " + Name(from));
    });
    brain_->onBlendCompleted.AddListener(
        nullptr, [this](VirtualCamera* to) { events_.push_back("completed " + Name(to)); });
  }

  static std::string Name(VirtualCamera* c) { return c ? c->Owner().Name() : "none"; }

  VirtualCamera& Shot(const std::string& name, glm::vec3 position, int priority = 10) {
    GameObject& object = engine_.CreateGameObject(name);
    object.GetTransform().SetLocalPosition(position);
    auto& camera = object.AddComponent<VirtualCamera>();
    camera.SetPriority(priority);
    return camera;
  }

  // Events are cleared before the step, so the result holds what this one frame raised.
  std::vector<std::string> Frame(float dt = 0.25f) {
    events_.clear();
    engine_.Step(dt);
    return events_;
  }

  glm::vec3 Eye() const { return brain_->GetTransform().Position(); }

  Engine engine_{EngineDef{.logToConsole = false}};
  Camera* camera_ = nullptr;
  CameraBrain* brain_ = nullptr;
  std::vector<std::string> events_;
};

using Strings = std::vector<std::string>;

TEST_F(CameraComponentsTest, HighestPriorityShotIsLiveAndMovesTheCamera) {
  VirtualCamera& menu = Shot("MainMenu", {0, 5, -10});
  VirtualCamera& game = Shot("Game", {0, 8, -12}, 5);
  menu.Def().fieldOfView = 40.0f;
  EXPECT_EQ(Frame(), (Strings{"activated MainMenu from none", "completed MainMenu"}));
  EXPECT_TRUE(menu.IsLive());
  EXPECT_FALSE(game.IsLive());
  EXPECT_EQ(brain_->ActiveVirtualCamera(), &menu);
  EXPECT_EQ(Eye(), glm::vec3(0, 5, -10));
  EXPECT_EQ(camera_->fieldOfView, 40.0f);
  EXPECT_EQ(Camera::Main(engine_), camera_);
  EXPECT_EQ(Frame(), Strings{});
}

TEST_F(CameraComponentsTest, SwitchingObjectsBlendsForTheAuthoredTime) {
  brain_->Blends().defaultBlend = {CameraBlendStyle::EaseInOut, 2.0f};
  brain_->Blends().rules = {{"MainMenu", "Game", {CameraBlendStyle::Linear, 1.0f}}};
  VirtualCamera& menu = Shot("MainMenu", {0, 0, 0});
  VirtualCamera& game = Shot("Game", {100, 0, 0});
  // Both shots have priority 10 and the later one would win the tie, so Game is switched off to
  // let MainMenu go live first.
  game.Owner().SetActive(false);
  Frame();
  // The camera manager's switch: the old shot's object off, the new one on.
  menu.Owner().SetActive(false);
  // No frame may run between the two calls: with no shot active, the next one would cut in instead
  // of blending.
  game.Owner().SetActive(true);
  EXPECT_EQ(Frame(), (Strings{"activated Game from MainMenu"}));
  EXPECT_TRUE(menu.IsLive());  // still blended from, though its object is off
  EXPECT_TRUE(game.IsLive());
  EXPECT_EQ(Frame(), Strings{});
  // The pair rule applies, not the two-second default. The switching frame leaves the blend at
  // zero, so this frame is 0.25 s into one second: a linear quarter of 100.
  EXPECT_NEAR(Eye().x, 25.0f, 1e-3f);
  Frame();
  Frame();
  EXPECT_TRUE(menu.IsLive());
  EXPECT_EQ(Frame(), (Strings{"completed Game"}));  // one second after the switch
  EXPECT_FALSE(menu.IsLive());
  EXPECT_EQ(Eye(), glm::vec3(100, 0, 0));
}

TEST_F(CameraComponentsTest, PriorityChangesAndTiesPickTheShot) {
  brain_->Blends().defaultBlend = {CameraBlendStyle::Cut, 0.0f};
  VirtualCamera& a = Shot("A", {1, 0, 0});
  VirtualCamera& b = Shot("B", {2, 0, 0});
  Frame();
  EXPECT_EQ(brain_->ActiveVirtualCamera(), &b);  // equal priority: the later one
  a.SetPriority(20);
  EXPECT_EQ(Frame(), (Strings{"activated A from B", "completed A"}));
  a.Owner().SetActive(false);
  a.Owner().SetActive(true);  // re-activated: now the latest among equals
  // Both now have 20; a priority change does not count as an activation, so A keeps the tie.
  b.SetPriority(20);
  Frame();
  EXPECT_EQ(brain_->ActiveVirtualCamera(), &a);
}

TEST_F(CameraComponentsTest, ShotFollowsAndLooksAtItsTargetsAndHoldsWhenTheyGo) {
  GameObject& player = engine_.CreateGameObject("Player");
  GameObject& boss = engine_.CreateGameObject("Boss");
  boss.GetTransform().SetLocalPosition({0, 0, 50});
  VirtualCamera& shot = Shot("Runner", {0, 0, 0});
  shot.SetFollow(&player);
  shot.SetLookAt(&boss);
  shot.Def().followOffset = {0, 4, -8};
  Frame();
  EXPECT_EQ(Eye(), glm::vec3(0, 4, -8));
  player.GetTransform().SetLocalPosition({3, 0, 10});
  Frame();
  EXPECT_EQ(Eye(), glm::vec3(3, 4, 2));
  const glm::vec3 toBoss = glm::normalize(glm::vec3(0, 0, 50) - Eye());
  EXPECT_NEAR(glm::dot(brain_->GetTransform().Forward(), toBoss), 1.0f, 1e-5f);

  engine_.Destroy(player);
  engine_.Destroy(boss);
  Frame();
  Frame();
  EXPECT_EQ(shot.Follow(), nullptr);
  EXPECT_EQ(Eye(), glm::vec3(3, 4, 2));
}

TEST_F(CameraComponentsTest, BlendsStandStillAtTimeScaleZeroUnlessTheyIgnoreIt) {
  for (bool ignore : {false, true}) {
    SCOPED_TRACE(ignore ? "ignores time scale" : "scaled");
    brain_->SetIgnoreTimeScale(ignore);
    brain_->Blends().defaultBlend = {CameraBlendStyle::Linear, 1.0f};
    engine_.GetTime().SetTimeScale(1.0f);
    VirtualCamera& from = Shot("From", {0, 0, 0}, 100);
    Frame();
    VirtualCamera& to = Shot("To", {10, 0, 0}, 200);
    engine_.GetTime().SetTimeScale(0.0f);
    Frame();
    Frame();
    // The first zero-scale frame starts the blend and the second advances it by unscaled time or
    // not at all: 0.25 s of one second over 10 units is 2.5.
    EXPECT_NEAR(Eye().x, ignore ? 2.5f : 0.0f, 1e-3f);
    engine_.Destroy(from.Owner());
    engine_.Destroy(to.Owner());
    engine_.GetTime().SetTimeScale(1.0f);
    // With both shots destroyed the brain loses its live camera, so From in the next round cuts in
    // rather than blending from leftovers.
    Frame(2.0f);
  }
}

TEST_F(CameraComponentsTest, ComponentsLoadFromTemplates) {
  Assets assets(std::filesystem::temp_directory_path(), engine_.GetLog());
  Templates templates(engine_, assets);
  AssetErrors errors;
  GameObject* root =
      templates.Build(nlohmann::json::parse(R"({
    "name": "Rig",
    "children": [
      {"name": "Eye", "components": [
        {"type": "Camera", "fieldOfView": 60},
        {"type": "CameraBrain", "ignoreTimeScale": true, "blends": {
          "defaultBlend": {"style": "Linear", "time": 0.5},
          "rules": [{"from": "Menu", "to": "", "blend": {"style": "Cut"}}]}}]},
      {"name": "Target", "position": [0, 0, 5]},
      {"name": "Menu", "components": [
        {"type": "VirtualCamera", "priority": 12, "follow": "Target", "lookAt": "Target",
         "followOffset": [0, 1, -2], "followSpace": "Target", "positionDamping": [0.5, 0.5, 0.5]}]}
    ]})"),
                      "templates/rig.json", *engine_.Scenes().ActiveScene(), nullptr, errors);
  ASSERT_NE(root, nullptr);
  for (const AssetError& e : errors) ADD_FAILURE() << e.ToString();
  engine_.ActivateTree(*root);
  auto* brain = root->Find("Eye")->GetComponent<CameraBrain>();
  auto* shot = root->Find("Menu")->GetComponent<VirtualCamera>();
  ASSERT_TRUE(brain && shot);
  EXPECT_TRUE(brain->IgnoreTimeScale());
  // The empty "to" in the rule matches any target name, so Other, which is no object in the tree,
  // still gets the cut.
  EXPECT_EQ(brain->Blends().Find("Menu", "Other").style, CameraBlendStyle::Cut);
  EXPECT_EQ(shot->Priority(), 12);
  EXPECT_EQ(shot->Follow(), root->Find("Target"));
  EXPECT_EQ(shot->Def().followSpace, FollowSpace::Target);
  engine_.Step(0.1f);
  EXPECT_TRUE(shot->IsLive());
  EXPECT_TRUE(brain->IsLive(*shot));
  // Target's (0, 0, 5) plus the offset (0, 1, -2), which stays as it is because Target has no
  // rotation. The 0.5 damping does not show, since a shot's first update snaps into place.
  EXPECT_NEAR(glm::distance(root->Find("Eye")->GetTransform().Position(), glm::vec3(0, 1, 3)), 0.0f,
              1e-4f);
}

}  // namespace
}  // namespace engine
