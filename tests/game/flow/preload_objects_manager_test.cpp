/*
 * Loads the loading scene and looks at the object that warms the character's models up: what it
 * holds while loading, that it is gone once the level is generated, and what it does with a stored
 * character ID that matches no record.
 */
#include "engine/particles/particle_system.h"
#include "tests/game/flow/flow_fixture.h"

namespace flow_test {
namespace {

class PreloadObjectsManagerTest : public FlowScene {};

TEST_F(PreloadObjectsManagerTest, WarmsEveryLevelsModelUpUntilTheLevelIsReady) {
  options.minimumLoadingScreenTime = 0.5f;
  Start();
  LoadLoadingScene();
  // The models are read from the owner's children, so the wait is for a manager that has started,
  // not just for one that exists.
  ASSERT_TRUE(StepUntil([] {
    auto* preload = engine::Engine::Current()->FindObjectOfType<game::PreloadObjectsManager>();
    return preload && preload->Started();
  }));
  auto* preload = engine->FindObjectOfType<game::PreloadObjectsManager>();
  std::vector<std::string> names;
  for (engine::GameObject* child : preload->Owner().Children()) names.push_back(child->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Model1", "Model2", "Model3"}));
  auto effects = preload->Owner().GetComponentsInChildren<engine::ParticleSystem>();
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_TRUE(effects.front()->IsPlaying());

  // This Ref reads as false once the object is destroyed; a plain pointer could not tell.
  engine::Ref<engine::GameObject> warmUp(&preload->Owner());
  ASSERT_TRUE(StepUntil([this] { return Count("onLevelGenerationComplete") == 1; }));
  EXPECT_FALSE(warmUp);
  EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}

TEST_F(PreloadObjectsManagerTest, AStoredCharacterThatMatchesNoRecordWarmsTheFirstCharacterUp) {
  Start();
  // Written before the loading scene loads, so the warm-up finds the bad ID.
  store->SetInt(game::save_keys::kCurrentCharacterID, 99);
  LoadLoadingScene();
  ASSERT_TRUE(StepUntil([] {
    auto* preload = engine::Engine::Current()->FindObjectOfType<game::PreloadObjectsManager>();
    return preload && preload->Started();
  }));
  auto* preload = engine->FindObjectOfType<game::PreloadObjectsManager>();
  EXPECT_EQ(preload->Owner().Children().size(), 3u);
  EXPECT_FALSE(TakeErrors().empty());  // the dangling ID is reported
  // The fallback is 0, so 99 can come only from the store.
  EXPECT_EQ(store->GetInt(game::save_keys::kCurrentCharacterID, 0), 99);  // and kept
}

}  // namespace
}  // namespace flow_test
