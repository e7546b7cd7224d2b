/*
 * Pins down the order of work inside one Step and the moments at which component hooks run outside
 * it. A recording component and four stage systems append words to one shared log, which the tests
 * compare as a whole, so a missing, extra or misplaced call fails. The component reaches the log
 * through a global pointer that the fixture sets and clears; the systems capture the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace {

using engine::Engine;
using engine::FrameStage;

// Each engine is a local of its test body, so it is gone before TearDown clears this pointer, and
// hooks that run at engine teardown still have a log.
std::vector<std::string>* gLog = nullptr;

class Recorder : public engine::Component {
 public:
  void OnCreate() override { gLog->push_back("create"); }
  void OnEnable() override { gLog->push_back("enable"); }
  void OnStart() override { gLog->push_back("start"); }
  void OnFixedUpdate() override { gLog->push_back("fixed"); }
  void OnUpdate() override {
    gLog->push_back("update");
    // Started once, from the first update. Tick waits before it first logs, so "sequence" is
    // missing from the first frame and appears from the second one on.
    if (!sequenceStarted) {
      sequenceStarted = true;
      StartSequence(Tick());
    }
  }
  void OnLateUpdate() override { gLog->push_back("late"); }
  void OnDisable() override { gLog->push_back("disable"); }
  void OnDestroy() override { gLog->push_back("destroy"); }
  engine::Sequence Tick() {
    for (;;) {
      co_await engine::NextFrame();
      gLog->push_back("sequence");
    }
  }
  bool sequenceStarted = false;
};

class FrameOrderTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog = &log; }
  void TearDown() override { gLog = nullptr; }
  void AddSystems(Engine& e) {
    e.AddSystem(FrameStage::Input, [this] { log.push_back("input"); });
    e.AddSystem(FrameStage::Physics, [this] { log.push_back("physics"); });
    e.AddSystem(FrameStage::Animation, [this] { log.push_back("animation"); });
    e.AddSystem(FrameStage::Render, [this] { log.push_back("render"); });
  }
  std::vector<std::string> log;
};

TEST_F(FrameOrderTest, OneFrameRunsTheStagesInOrder) {
  Engine e({.fixedDeltaTime = 0.02f, .randomSeed = 0, .logToConsole = false});
  AddSystems(e);
  e.CreateGameObject("A").AddComponent<Recorder>();
  // Adding to an active object runs these two at once, without a Step; start is left for the
  // frame.
  EXPECT_EQ(log, (std::vector<std::string>{"create", "enable"}));
  log.clear();

  // No "fixed" here: the fixed step comes before start, and a component that has not started is
  // not called.
  e.Step(0.02f);  // first frame: start before the first update
  EXPECT_EQ(log, (std::vector<std::string>{"input", "physics", "start", "update", "animation",
                                           "late", "render"}));
  log.clear();

  e.Step(0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"input", "fixed", "physics", "update", "sequence",
                                           "animation", "late", "render"}));
}

// Physics systems run once per fixed step, so the counter counts steps. Ten frames of 0.01 s give
// 0.1 s, or 5 steps of 0.02 s; half speed over ten 0.02 s frames gives the same 0.1 s. Sixty
// frames of 1/60 s make one second, or 50 steps, though no single frame is a whole number of
// steps.
TEST_F(FrameOrderTest, FixedStepsFollowScaledTime) {
  struct Case {
    float timeScale;
    float frame;
    int frames;
    int expectedSteps;
  };
  const Case cases[] = {
      {1.0f, 0.02f, 10, 10}, {1.0f, 0.01f, 10, 5},         {0.5f, 0.02f, 10, 5},
      {0.0f, 0.02f, 10, 0},  {1.0f, 1.0f / 60.0f, 60, 50},
  };
  for (const auto& c : cases) {
    // A fresh engine for each case, so no time left over from the last one counts.
    Engine e({.fixedDeltaTime = 0.02f, .randomSeed = 0, .logToConsole = false});
    int steps = 0;
    e.AddSystem(FrameStage::Physics, [&] { ++steps; });
    e.GetTime().SetTimeScale(c.timeScale);
    for (int i = 0; i < c.frames; ++i) e.Step(c.frame);
    EXPECT_EQ(steps, c.expectedSteps) << "scale " << c.timeScale << " frame " << c.frame;
  }
}

TEST_F(FrameOrderTest, DestroyRunsHooksAtTheEndOfTheFrame) {
  Engine e({.fixedDeltaTime = 0.02f, .randomSeed = 0, .logToConsole = false});
  AddSystems(e);
  auto& obj = e.CreateGameObject("A");
  obj.AddComponent<Recorder>();
  e.Step(0.02f);
  log.clear();
  e.Destroy(obj);
  // The mark is immediate while the hooks wait, and the reference stays usable until the next Step
  // removes the object.
  EXPECT_TRUE(obj.IsDestroyed());
  EXPECT_TRUE(log.empty());
  e.Step(0.02f);
  // No update for a destroyed object; its hooks run in the destruction stage, before render.
  EXPECT_EQ(log, (std::vector<std::string>{"input", "physics", "animation", "disable", "destroy",
                                           "render"}));
}

TEST_F(FrameOrderTest, StartWaitsUntilEnabled) {
  Engine e({.fixedDeltaTime = 0.02f, .randomSeed = 0, .logToConsole = false});
  auto& obj = e.CreateGameObject("A");
  auto& r = obj.AddComponent<Recorder>();
  // Disabled before its first frame, so start stays pending. It is held back, not dropped, and
  // runs in the first frame after enabling.
  r.SetEnabled(false);
  e.Step(0.02f);
  EXPECT_FALSE(r.Started());
  r.SetEnabled(true);
  e.Step(0.02f);
  EXPECT_TRUE(r.Started());
}

TEST_F(FrameOrderTest, InactiveObjectRunsCreationWhenActivated) {
  Engine e({.fixedDeltaTime = 0.02f, .randomSeed = 0, .logToConsole = false});
  auto& parent = e.CreateGameObject("Parent");
  parent.SetActive(false);
  auto& child = e.CreateGameObject("Child", &parent);
  child.AddComponent<Recorder>();
  // Under an inactive parent even creation waits. Activating the parent then runs create and
  // enable at once, without a Step.
  EXPECT_TRUE(log.empty());
  parent.SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"create", "enable"}));
  log.clear();
  // Deactivating only disables; the component lives on, so no "destroy" follows.
  parent.SetActive(false);
  EXPECT_EQ(log, (std::vector<std::string>{"disable"}));
}

}  // namespace
