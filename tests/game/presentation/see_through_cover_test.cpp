#include "game/world/see_through_cover.h"

#include <gtest/gtest.h>

#include "engine/render/render_components.h"
#include "tests/game/presentation/presentation_fixture.h"

namespace game::testing {
namespace {

// The camera scene with a canopy (a flat sphere 3 wide, as the palms' leaves
// are authored) on the line from the main camera down to the player.
class SeeThroughTest : public PresentationScene {
 protected:
  void Start() {
    Boot({engine::CameraBlendStyle::Cut, 0.0f});
    skyCamera->GetTransform().SetPosition({0.0f, 8.0f, -8.0f});
    player->GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
    engine::GameObject& leaves = engine->CreateGameObject("Leaves");
    leaves.GetTransform().SetPosition({0.0f, 4.5f, -4.5f});
    renderer = &leaves.AddComponent<engine::MeshRenderer>();
    renderer->mesh = engine::MeshKind::Sphere;
    renderer->size = {3.0f, 1.2f, 3.0f};
    renderer->color = {0.2f, 0.8f, 0.45f, 1.0f};
    cover = &leaves.AddComponent<SeeThroughCover>();
    cover->fadedAlpha = 0.3f;
    cover->fadeTime = 0.25f;
    Step();
  }
  float Alpha() { return renderer->GetMaterial().BaseColor().a; }

  engine::MeshRenderer* renderer = nullptr;
  SeeThroughCover* cover = nullptr;
};

TEST_F(SeeThroughTest, ACanopyOverThePlayerFadesAndTurnsSolidOnceTheViewIsClear) {
  Start();
  EXPECT_TRUE(cover->Covering());
  Step(8);  // an eighth of a second: half way
  EXPECT_LT(Alpha(), 0.9f);
  EXPECT_GT(Alpha(), 0.3f);
  Step(16);
  EXPECT_FLOAT_EQ(Alpha(), 0.3f);

  player->GetTransform().SetPosition({6.0f, 0.0f, 0.0f});  // walked out from under it
  Step();
  EXPECT_FALSE(cover->Covering());
  Step(24);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
}

TEST_F(SeeThroughTest, CoverBehindThePlayerOrBehindTheCameraStaysSolid) {
  const glm::vec3 places[] = {
      {0.0f, 1.0f, 3.0f},     // beyond the player
      {0.0f, 10.0f, -10.0f},  // behind the camera
      {3.5f, 4.5f, -4.5f},    // beside the line of sight
  };
  for (const glm::vec3& at : places) {
    SCOPED_TRACE(::testing::Message() << at.x << " " << at.y << " " << at.z);
    Start();
    cover->GetTransform().SetPosition(at);
    Step(30);
    EXPECT_FALSE(cover->Covering());
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    Shutdown();
  }
}

TEST_F(SeeThroughTest, TheFadeRunsOnRealTimeSoAPauseDoesNotHoldIt) {
  Start();
  engine->GetTime().SetTimeScale(0.0f);
  Step(20);
  EXPECT_FLOAT_EQ(Alpha(), 0.3f);
}

}  // namespace
}  // namespace game::testing
