/*
 * Checks when scene loads and unloads take effect and what survives them. The fixture registers
 * four small scenes, each building one object with a component that notes the active scene at its
 * creation. Direct loads are used at once, while asynchronous ones need a Step before their result
 * is visible, so the tests look on both sides of it.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace {

using engine::Engine;
using engine::LoadSceneMode;

class Marker : public engine::Component {
 public:
  void OnCreate() override {
    Engine& e = GetEngine();
    // Stores the active scene's name, which need not be the scene that owns this component; it is
    // empty if none is active.
    sceneAtCreate = e.Scenes().ActiveScene() ? e.Scenes().ActiveScene()->Name() : "";
  }
  std::string sceneAtCreate;
};

struct SceneTest : ::testing::Test {
  SceneTest() : e({.logToConsole = false}) {
    auto build = [](const char* name) {
      // Keeps only the pointer to the name, which is fine for the string literals passed below.
      return [name](Engine&, engine::Scene& s) { s.CreateObject(name).AddComponent<Marker>(); };
    };
    // Loads by number use the position in this list: 2 is "2_Loading" and 3 is "2_Game".
    e.Scenes().SetBuildList({{"0_Preload", build("Preload")},
                             {"1_Unused", build("Unused")},
                             {"2_Loading", build("Loader")},
                             {"2_Game", build("Level")}});
  }
  Engine e;
};

TEST_F(SceneTest, AsyncLoadTakesEffectInALaterFrame) {
  auto op = e.Scenes().LoadSceneAsync(2);
  ASSERT_TRUE(op);
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(e.Scenes().SceneByName("2_Loading"), nullptr);
  e.Step(0.02f);
  EXPECT_TRUE(op->IsDone());
  EXPECT_NE(e.Scenes().SceneByName("2_Loading"), nullptr);
}

// The new scene's marker must already see "2_Game" as active in its create hook. Had the switch
// come after the hooks, it would have noted "2_Loading".
TEST_F(SceneTest, AdditiveGameSceneIsActiveBeforeItsHooksRun) {
  e.Scenes().LoadScene(2);
  bool completed = false;
  auto op =
      e.Scenes().LoadSceneAsync("2_Game", {.mode = LoadSceneMode::Additive, .makeActive = true});
  op->completed = [&](engine::AsyncOperation&) { completed = true; };
  e.Step(0.02f);
  EXPECT_TRUE(completed);
  EXPECT_EQ(e.Scenes().SceneCount(), 2);
  EXPECT_EQ(e.Scenes().ActiveScene()->Name(), "2_Game");
  auto markers = e.FindObjectsOfType<Marker>();
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[1]->sceneAtCreate, "2_Game");
}

TEST_F(SceneTest, ReloadDropsTheScenesObjectsAndKeepsKeptOnes) {
  e.Scenes().LoadScene(2);
  auto* loadingScene = e.Scenes().SceneByName("2_Loading");
  engine::Ref<Marker> loader(e.FindObjectOfType<Marker>());
  // Moves the loading scene's object out of reach of the loads and unloads that follow.
  e.DontDestroyOnLoad(loader->Owner());
  e.Scenes().LoadScene(3, {.mode = LoadSceneMode::Additive, .makeActive = true});
  engine::Ref<Marker> level(
      e.Scenes().SceneByName("2_Game")->Find("Level")->GetComponent<Marker>());
  ASSERT_TRUE(level);
  // Reload the game scene: unload it, load it again.
  e.Scenes().UnloadSceneAsync(*e.Scenes().SceneByName("2_Game"));
  e.Step(0.02f);
  EXPECT_FALSE(level);
  e.Scenes().LoadSceneAsync(3, {.mode = LoadSceneMode::Additive, .makeActive = true});
  e.Step(0.02f);
  EXPECT_TRUE(loader);
  EXPECT_NE(e.Scenes().SceneByName("2_Game")->Find("Level"), nullptr);
  // A single load drops every scene but the kept one.
  e.Scenes().LoadSceneAsync(0);
  e.Step(0.02f);
  EXPECT_TRUE(loader);
  EXPECT_EQ(e.Scenes().SceneByName("2_Game"), nullptr);
  (void)loadingScene;
}

// The list ends at index 3, so 9 is out of range. Each bad request returns null and logs one
// error, two in total.
TEST_F(SceneTest, UnknownSceneIsAnErrorNotACrash) {
  engine::LogCapture capture(e.GetLog());
  EXPECT_EQ(e.Scenes().LoadSceneAsync(9), nullptr);
  EXPECT_EQ(e.Scenes().LoadSceneAsync("Nope"), nullptr);
  EXPECT_EQ(capture.Errors().size(), 2u);
}

}  // namespace
