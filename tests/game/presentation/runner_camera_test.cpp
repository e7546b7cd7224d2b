/*
 * Checks where the runner camera wants to be behind its target and how it gets there over time.
 * The aim is first tested as a pure function of target, offset, health height and pitch. The scene
 * tests then drive the component through the booted engine: a health change updates its health
 * height, the hub's level-generation event makes it follow the player, and each stepped frame
 * moves it. The event must therefore come before the steps, and the virtual camera parented to it
 * passes its pose on to the brain.
 */
#include "game/presentation/runner_camera.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "tests/game/presentation/presentation_fixture.h"

namespace game::testing {
namespace {

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// One row of the aim table. The offset is the same for all rows and so is not here; pitch is in
// degrees like the yaw, and forward is a unit vector.
struct AimCase {
  const char* name;
  glm::vec3 targetPosition;
  float targetYaw;  // degrees
  float healthHeight;
  float pitch;
  glm::vec3 position;
  glm::vec3 forward;
};

TEST(RunnerCameraAimMath, TheAimPointTrailsInTheTargetsAxesAndLooksLevelThenTilts) {
  const float s = std::sin(glm::radians(30.0f));
  const float c = std::cos(glm::radians(30.0f));
  const glm::vec3 offset(1.0f, 3.0f, -6.0f);
  // In the row with yaw 90, the offset's -6 on z becomes -6 on x and its 1 on x becomes -1 on z,
  // so a target at (10, 0, 5) gives (4, 3, 4). The look back to the target ignores height: (6, 0,
  // 1) divided by its length, the root of 37.
  const std::vector<AimCase> cases = {
      {"behind a target facing forward",
       {0, 0, 0},
       0,
       0,
       0,
       {1, 3, -6},
       {-1 / std::sqrt(37.0f), 0, 6 / std::sqrt(37.0f)}},
      {"raised by the health height, the look stays level",
       {0, 0, 0},
       0,
       2,
       0,
       {1, 5, -6},
       {-1 / std::sqrt(37.0f), 0, 6 / std::sqrt(37.0f)}},
      {"a target turned to +x carries the offset with it",
       {10, 0, 5},
       90,
       0,
       0,
       {4, 3, 4},
       {6 / std::sqrt(37.0f), 0, 1 / std::sqrt(37.0f)}},
      {"pitch tilts the look down",
       {1, 0, 0},
       0,
       0,
       30,
       {2, 3, -6},
       {-c / std::sqrt(37.0f), -s, 6 * c / std::sqrt(37.0f)}},
  };
  for (const AimCase& k : cases) {
    SCOPED_TRACE(k.name);
    const glm::quat rotation = engine::EulerDegrees({0.0f, k.targetYaw, 0.0f});
    const RunnerCameraAim aim =
        ComputeRunnerCameraAim(k.targetPosition, rotation, offset, k.healthHeight, k.pitch,
                               glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    ExpectNear(aim.position, k.position);
    // Compares the direction looked in, not the quaternion: a quaternion and its negative are the
    // same rotation, so a comparison by component could reject a correct aim.
    ExpectNear(aim.rotation * glm::vec3(0, 0, 1), k.forward);
  }
}

class RunnerCameraTest : public PresentationScene {
 protected:
  // As the game scene has it: the runner camera on an object that is always
  // active, the bridge's virtual camera riding on it as a child.
  void SetUp() override {
    Boot({engine::CameraBlendStyle::Cut, 0.0f});
    engine::GameObject& rig = engine->CreateGameObject("RunnerCamera");
    runnerCamera = &rig.AddComponent<RunnerCamera>();
    cameras["gameRunner"]->Owner().SetParent(&rig, false);
  }
  RunnerCamera* runnerCamera = nullptr;
};

TEST_F(RunnerCameraTest, HealthRaisesTheCameraUpToItsLimit) {
  runnerCamera->heightPerHealth = 0.1f;
  runnerCamera->maxHeightFromHealth = 2.5f;
  // Still the height from before the new factor, which would give 0.1 at health 1: the field is
  // recomputed when health changes, not when the factor does.
  EXPECT_FLOAT_EQ(runnerCamera->totalHealthHeight, 1.0f);
  player->SetCurrentHealth(12);
  EXPECT_FLOAT_EQ(runnerCamera->totalHealthHeight, 1.2f);
  player->SetCurrentHealth(35);
  // 35 * 0.1 is past the limit of 2.5, yet the field keeps the full 3.5. The limit shows in the
  // camera's position below, 3.0 + 2.5 above the player.
  EXPECT_FLOAT_EQ(runnerCamera->totalHealthHeight, 3.5f);
  ASSERT_TRUE(runnerCamera->targetTransform);
  EXPECT_EQ(runnerCamera->targetTransform->Parent(), &runnerCamera->Owner());

  // A damping that closes the whole gap in one frame shows the aim point itself.
  runnerCamera->offset = {0.0f, 3.0f, -5.0f};
  runnerCamera->positionDamping = 1000.0f;
  hub->onLevelGenerationComplete.Invoke();
  Step();
  const glm::vec3 p = runnerCamera->GetTransform().Position();
  EXPECT_NEAR(p.y, player->GetTransform().Position().y + 3.0f + 2.5f, 1e-4f);
}

TEST_F(RunnerCameraTest, TheCameraClosesOnTheAimPointOnceItFollowsThePlayer) {
  runnerCamera->offset = {0.0f, 4.0f, -8.0f};
  runnerCamera->positionDamping = 4.0f;
  runnerCamera->rotationDamping = 4.0f;
  runnerCamera->heightPerHealth = 1.0f;
  runnerCamera->maxHeightFromHealth = 0.5f;
  hub->onLevelGenerationComplete.Invoke();
  hub->onRunnerStateEntered.Invoke();
  manager->SwitchToCamera(cameras["gameRunner"]);
  ASSERT_TRUE(cameras["gameRunner"]->Owner().ActiveInHierarchy());
  EXPECT_EQ(runnerCamera->followTarget.Get(), &player->Owner());

  player->GetTransform().SetPosition({2.0f, 0.0f, 20.0f});
  // Health 1 raises it by min(1, 0.5).
  const glm::vec3 aim(2.0f, 4.5f, 12.0f);
  float gap = glm::length(runnerCamera->GetTransform().Position() - aim);
  for (int i = 0; i < 20; ++i) {
    Step();
    const float next = glm::length(runnerCamera->GetTransform().Position() - aim);
    // Strictly less, so the approach has to be gradual: a camera that jumped onto the aim in one
    // frame would fail on the next, as 0 is not less than 0.
    EXPECT_LT(next, gap);
    gap = next;
  }
  Step(400);
  ExpectNear(runnerCamera->GetTransform().Position(), aim, 1e-3f);
  ExpectNear(runnerCamera->GetTransform().Forward(), {0, 0, 1}, 1e-3f);
  // The brain films what the runner camera set up.
  EXPECT_TRUE(cameras["gameRunner"]->IsLive());
  ExpectNear(brain->Output().position, aim, 1e-3f);
}

}  // namespace
}  // namespace game::testing
