/*
 * Runs the Animator component inside a real Engine, stepping whole frames and checking what
 * reaches the game objects. The fixture writes controller and clip files to a scratch folder, sets
 * up assets and animation, and builds monsters whose animator loads those files. Each frame then
 * flows from the animator to clip event methods, state handlers and the transforms of child parts.
 * Methods and handlers record their calls in one shared journal, which the tests read together
 * with the captured log.
 */
#include "engine/animation/animator.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/animation_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Shared by all components, handlers and tests of the program run, so SetUp has to empty it or
// entries would carry over from one test to the next.
std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// Receives clip events, by the names in its table.
class Forwarder : public Component, public AnimationEventReceiver {
 public:
  // The table is a function-local static, built on first use and shared by all Forwarders. An
  // event's method name is looked up here; OnHit takes an int and so receives the event's "int"
  // value, 7 for the punch, while OnStep takes nothing.
  const AnimationMethodTable& AnimationMethods() const override {
    static const AnimationMethodTable table =
        AnimationMethodTable().Add("OnStep", &Forwarder::OnStep).Add("OnHit", &Forwarder::OnHit);
    return table;
  }
  void OnStep() { Journal().push_back("step"); }
  void OnHit(int power) { Journal().push_back("hit " + std::to_string(power)); }
};

// Has a method of a taken name, but no table entry: never called.
class Bystander : public Component {
 public:
  void OnStep() { Journal().push_back("bystander"); }
};

// Writes owner, direction, state and layer in one line, so that calls from several animators or
// handlers can be told apart and their order compared.
class Recorder : public AnimatorStateHandler {
 public:
  void OnStateEnter(Animator& a, const AnimatorStateInfo& s, int layer) override {
    Journal().push_back(a.Owner().Name() + " enter " + std::string(s.name) + " " +
                        std::to_string(layer));
  }
  void OnStateExit(Animator& a, const AnimatorStateInfo& s, int layer) override {
    Journal().push_back(a.Owner().Name() + " exit " + std::string(s.name) + " " +
                        std::to_string(layer));
  }
};

// The bob clip comes from its own file, with a path relative to the controller's folder, and is
// then referred to by the name inside that file. The "Unregistered" handler has no registration on
// purpose; a test expects the message about it.
constexpr const char* kController = R"({
  "parameters": [{"name": "Punch", "type": "trigger"}],
  "clips": [
    "clips/bob.json",
    {"name": "punch", "length": 0.25,
     "events": [{"time": 0.125, "method": "OnHit", "int": 7}]}
  ],
  "layers": [{"name": "Base", "states": [
    {"name": "Idle", "clip": "bob", "handlers": ["Recorder"],
     "transitions": [{"to": "Punch", "conditions": [{"parameter": "Punch", "mode": "If"}],
                      "duration": 0}]},
    {"name": "Punch", "clip": "punch", "handlers": ["Recorder", "Unregistered"],
     "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0}]}
  ]}]
})";

// "Body/Missing" and "OnNobody" match nothing in the test scene on purpose. Tests expect a message
// for each and the rest of the clip to keep working.
constexpr const char* kBob = R"({
  "name": "bob", "length": 1, "loop": true,
  "parts": [{"path": "Body", "position": {"y": {"keys": [[0, 0], [1, 1]], "tangents": "Linear"}}},
            {"path": "Body/Missing", "scale": {"x": [[0, 1]]}}],
  "events": [{"time": 0.5, "method": "OnStep"}, {"time": 0.25, "method": "OnNobody"}]
})";

// The scratch folder is declared before the engine and so outlives it, and the capture comes after
// the engine whose log it attaches to.
class AnimatorTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.Path();
    Write("animations/monster.json", kController);
    Write("animations/clips/bob.json", kBob);
    assets_ = &engine_.SetModule(std::make_shared<Assets>(root_, engine_.GetLog()));
    // Registering Recorder under its name is what lets the "handlers" lists in the JSON find it.
    // The component registration below does the same for "Animator" in a template.
    InstallAnimation(engine_).RegisterStateHandler<Recorder>("Recorder");
    RegisterAnimationComponents(engine_.Registry());
    engine_.Scenes().CreateScene("Test");
    Journal().clear();
  }

  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root_ / path).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the file is fully
    // written when this returns. An existing file is replaced.
    std::ofstream(root_ / path) << text;
  }

  // A monster with a body part and the animator on its root.
  Animator& Monster(const std::string& name = "Monster") {
    // The body part is created before the animator gets its controller, so the clip path "Body"
    // has an object to refer to. The controller path is given without ".json".
    GameObject& monster = engine_.CreateGameObject(name);
    engine_.CreateGameObject("Body", &monster);
    monster.AddComponent<Forwarder>();
    monster.AddComponent<Bystander>();
    auto& animator = monster.AddComponent<Animator>();
    animator.SetControllerPath("animations/monster");
    return animator;
  }

  // The default step of 0.125 s is exact in binary, so frame times add up without rounding and 8
  // frames are exactly 1 s.
  void Frames(int count, float dt = 0.125f) {
    for (int i = 0; i < count; ++i) engine_.Step(dt);
  }

  int Count(const std::string& entry) const {
    return static_cast<int>(std::count(Journal().begin(), Journal().end(), entry));
  }

  test_support::ScratchDir scratch_{"animator"};
  fs::path root_;
  Engine engine_{EngineDef{.logToConsole = false}};
  Assets* assets_ = nullptr;
  LogCapture capture_{engine_.GetLog()};
};

// The 20 frames cover 0 to 2.5 s and pass 0.5 and 1.5. The point at 2.5 is reached but belongs to
// the next step, so it is the third "step", counted after the following 8 frames.
TEST_F(AnimatorTest, ClipEventsCallMethodsByNameOncePerLoop) {
  Animator& animator = Monster();
  Frames(20);  // 2.5 s of a 1 s loop: its 0.5 s point passes twice
  EXPECT_EQ(Count("step"), 2);
  EXPECT_EQ(Count("bystander"), 0);
  // Disabled receivers still get their events.
  animator.Owner().GetComponent<Forwarder>()->SetEnabled(false);
  Frames(8);
  EXPECT_EQ(Count("step"), 3);
  // An event nobody takes is logged once, however often it fires.
  int nobody = 0;
  for (const LogMessage& m : capture_.Messages())
    if (m.text == "animator Monster: no component on it has the clip event method \"OnNobody\"")
      ++nobody;
  EXPECT_EQ(nobody, 1);
  EXPECT_EQ(engine_.GetLog().ErrorCount(), 0);
}

TEST_F(AnimatorTest, StateHandlersSeeEveryEntryAndExitInOrder) {
  Animator& animator = Monster();
  auto extra = std::make_shared<Recorder>();
  animator.AddStateHandler("Punch", extra);
  Frames(1);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Monster enter Idle 0"}));
  Journal().clear();
  animator.SetTrigger("Punch");
  Frames(1);  // into Punch; its attack point is 0.125 s in
  Frames(1);
  Frames(1);  // the 0.25 s punch is over: back to Idle
  // The hit is at 0.125 s, where the frame after the entry ends, so it is delivered in the next
  // one. That frame also reaches the end of the punch, and the event still comes before the state
  // change it shares the frame with.
  EXPECT_EQ(Journal(), (std::vector<std::string>{
                           "Monster enter Punch 0", "Monster enter Punch 0",  // authored + added
                           "Monster exit Idle 0", "hit 7", "Monster enter Idle 0",
                           "Monster exit Punch 0", "Monster exit Punch 0"}));
  EXPECT_TRUE(
      capture_.Contains("animator Monster: no state handler \"Unregistered\" is registered"));
}

TEST_F(AnimatorTest, PoseMovesOnlyWhatTheClipsKey) {
  Animator& animator = Monster();
  GameObject* body = animator.Owner().Find("Body");
  body->GetTransform().SetLocalPosition({3, 0, 0});
  body->GetTransform().SetLocalScale({2, 2, 2});
  // Rebind has to follow the change of position. Otherwise the unkeyed x axis would be filled from
  // the rest pose taken earlier and not from 3.
  animator.Rebind();  // the rest pose is taken now
  Frames(2);
  EXPECT_NEAR(body->GetTransform().LocalPosition().y, 0.25f, 1e-5f);
  EXPECT_EQ(body->GetTransform().LocalPosition().x, 3.0f);  // unkeyed axis: the rest value
  body->GetTransform().SetLocalScale({5, 5, 5});            // game code owns the scale
  Frames(1);
  // No clip keys the scale of Body, so the animator does not write it, and the value set between
  // frames survives.
  EXPECT_EQ(body->GetTransform().LocalScale(), glm::vec3(5.0f));
  EXPECT_TRUE(capture_.Contains("animator Monster: no part \"Body/Missing\" below it"));
}

// Disabling stops time but not parameter access. The trigger set meanwhile stays raised, and the
// first frame after enabling uses it to go to Punch.
TEST_F(AnimatorTest, DisabledAnimatorHoldsStillAndKeepsItsParameters) {
  Animator& animator = Monster();
  Frames(2);
  const double time = animator.GetCurrentAnimatorStateInfo().normalizedTime;
  animator.SetEnabled(false);
  animator.SetTrigger("Punch");
  Frames(4);
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo().normalizedTime, time);
  EXPECT_TRUE(animator.GetBool("Punch"));
  animator.SetEnabled(true);
  Frames(1);
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo().name, "Punch");
}

TEST_F(AnimatorTest, UpdateModeChoosesScaledOrUnscaledTime) {
  Animator& scaled = Monster("Scaled");
  Animator& unscaled = Monster("Unscaled");
  unscaled.SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
  unscaled.SetSpeed(2.0f);
  Frames(1);
  engine_.GetTime().SetTimeScale(0.0f);
  Frames(2);
  EXPECT_NEAR(scaled.GetCurrentAnimatorStateInfo().normalizedTime, 0.125, 1e-6);
  // At speed 2 the first frame adds 0.25. The two frames at time scale 0 add 0.25 each, since
  // unscaled time goes on, while the scaled animator stays at 0.125.
  EXPECT_NEAR(unscaled.GetCurrentAnimatorStateInfo().normalizedTime, 0.75, 1e-6);
}

TEST_F(AnimatorTest, ControllersAreSharedAndABrokenOneIsReportedOnce) {
  Animator& a = Monster("A");
  Animator& b = Monster("B");
  EXPECT_NE(a.Controller(), nullptr);
  // Equal pointers show that two animators with the same path use one loaded controller, so its
  // data must not be treated as belonging to a single animator.
  EXPECT_EQ(a.Controller(), b.Controller());

  Write("animations/broken.json",
        R"({"layers": [{"name": "Base", "states": [{"name": "S", "clip": "gone"}]}]})");
  Animator& c = Monster("C");
  Animator& d = Monster("D");
  c.SetControllerPath("animations/broken");
  d.SetControllerPath("animations/broken");
  EXPECT_EQ(c.Controller(), nullptr);
  EXPECT_EQ(d.Controller(), nullptr);
  // Using an animator whose controller failed to load adds no further error, as the count below
  // shows; the two animators also share the one load error.
  c.SetTrigger("Punch");
  Frames(3);
  const std::vector<std::string> errors = capture_.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            "assets: animations/broken.json: layers[0].states[0].clip: unknown clip \"gone\"");

  // --check-assets finds the same problem, once, among every animation file.
  Write("animations/clips/bad.json", R"({"name": "bad", "loop": "yes"})");
  // No controller refers to bad.json, so finding it takes a look at the files themselves. The
  // broken controller is returned here again even though its error was logged before.
  const AssetErrors found = assets_->CheckAll();
  std::vector<std::string> texts;
  for (const AssetError& e : found) texts.push_back(e.ToString());
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "animations/broken.json: layers[0].states[0].clip: unknown clip \"gone\"",
                       "animations/clips/bad.json: loop: expected true or false, found a string"}));
}

TEST_F(AnimatorTest, LoadsFromATemplate) {
  Templates templates(engine_, *assets_);
  AssetErrors errors;
  GameObject* root =
      templates.Build(nlohmann::json::parse(R"({
    "name": "Monster",
    "components": [{"type": "Animator", "controller": "animations/monster", "speed": 0.5,
                    "updateMode": "UnscaledTime"}],
    "children": [{"name": "Body"}]})"),
                      "templates/monster.json", *engine_.Scenes().ActiveScene(), nullptr, errors);
  ASSERT_NE(root, nullptr);
  for (const AssetError& e : errors) ADD_FAILURE() << e.ToString();
  // Build creates the objects, and the tree is activated as a separate step before any frames run.
  engine_.ActivateTree(*root);
  auto* animator = root->GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->UpdateMode(), AnimatorUpdateMode::UnscaledTime);
  Frames(4);
  // Four frames are 0.5 s, and the speed of 0.5 read from the template halves that to 0.25 of the
  // 1 s clip. The linear y curve gives the body the same value.
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.25, 1e-6);
  EXPECT_NEAR(root->Find("Body")->GetTransform().LocalPosition().y, 0.25f, 1e-5f);
}

}  // namespace
}  // namespace engine
