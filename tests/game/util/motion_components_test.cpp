// The motion components: tween timing, easing, playback modes, durations
// that cannot be divided by, translators, rotators and their references.
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "game/util/motion_components.h"

namespace game {
namespace {

namespace fs = std::filesystem;
// Not an exact binary fraction, so sums of it are rounded. Tests that depend on an exact time step
// by 0.125 s instead.
constexpr float kFrame = 1.0f / 60.0f;

// Owns an engine with one active scene that moves only when a test calls Step.
class MotionTest : public ::testing::Test {
 protected:
  MotionTest() {
    engine::EngineDef def;
    def.logToConsole = false;
    engine = std::make_unique<engine::Engine>(def);
    scene = &engine->Scenes().CreateScene("Test");
    engine->Scenes().SetActiveScene(*scene);
  }
  // The engine goes before the folder, so no asset code is alive when its files are deleted. The
  // root is empty except in the test that writes templates.
  ~MotionTest() override {
    engine->Quit();
    engine.reset();
    if (!root.empty()) fs::remove_all(root);
  }

  // A tweener from x = 0 to x = 10 over `seconds`, set up before it is created.
  TransformTweener& MakeTweener(float seconds, TweenPlaybackType playback,
                                TweenType type = TweenType::Lerp) {
    auto& object = scene->CreateObject("Tweened");
    // Inactive until all fields are set, because enabling the tweener already applies the start
    // pose and begins the run.
    object.SetActive(false);
    auto& tween = object.AddComponent<TransformTweener>();
    tween.startTransform.position = {0, 0, 0};
    tween.endTransform.position = {10, 0, 0};
    tween.endTransform.scale = {2, 2, 2};
    // With equal bounds the duration is fixed, whatever is picked between them.
    tween.minimumTweenTime = tween.maximumTweenTime = seconds;
    tween.tweenPlaybackType = playback;
    tween.tweenType = type;
    tween.onTweenComplete.AddListener(&object, [this] { ++completions; });
    object.SetActive(true);
    return tween;
  }
  static float X(const engine::Component& c) { return c.GetTransform().LocalPosition().x; }

  void Step(int frames, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) engine->Step(dt);
  }

  std::unique_ptr<engine::Engine> engine;
  engine::Scene* scene = nullptr;
  int completions = 0;
  fs::path root;
};

TEST_F(MotionTest, ASingleTweenEndsOnceAtTheFirstFramePastItsTime) {
  TransformTweener& tween = MakeTweener(0.5f, TweenPlaybackType::Single);
  EXPECT_FLOAT_EQ(X(tween), 0.0f) << "enabling applies the start pose";
  // The end test is strictly greater than. After 0.5 s the end pose is reached but the tween still
  // runs; the fifth frame, at 0.625 s, completes it.
  Step(4, 0.125f);  // exactly 0.5 s: not past it yet
  EXPECT_TRUE(tween.Enabled());
  EXPECT_EQ(completions, 0);
  EXPECT_FLOAT_EQ(X(tween), 10.0f);
  Step(1, 0.125f);
  EXPECT_FALSE(tween.Enabled());
  EXPECT_EQ(completions, 1);
  EXPECT_FLOAT_EQ(X(tween), 10.0f);
  EXPECT_FLOAT_EQ(tween.GetTransform().LocalScale().x, 2.0f);
  // A finished tween has disabled itself, so further frames must not report completion again.
  Step(30);
  EXPECT_EQ(completions, 1);

  // Enabled again: from the start pose, a new run.
  tween.SetEnabled(true);
  EXPECT_FLOAT_EQ(X(tween), 0.0f);
  // 31 frames of 1/60 s are about 0.517 s, clearly past 0.5 s. Thirty would land on the limit,
  // where rounding decides.
  Step(31);
  EXPECT_EQ(completions, 2);
}

// The three tweeners share one engine, so the earlier ones run on while a later one is checked.
// The eased one passes its second during the ping-pong steps and is the single completion counted
// at the end.
TEST_F(MotionTest, EasingAndPlaybackModesShapeThePath) {
  TransformTweener& eased = MakeTweener(1.0f, TweenPlaybackType::Single, TweenType::EaseInQuad);
  // Half the time eased as 0.5 x 0.5 = 0.25, which is x = 2.5 of 10.
  Step(4, 0.125f);
  EXPECT_NEAR(X(eased), 2.5f, 1e-4f) << "a quarter of the way at half the time";

  TransformTweener& pingPong = MakeTweener(1.0f, TweenPlaybackType::PingPong);
  // 0.75 s on the way out is x = 7.5. The next check expects the same x on the way back, 0.25 s
  // after the turn.
  Step(6, 0.125f);
  EXPECT_NEAR(X(pingPong), 7.5f, 1e-4f);
  Step(4, 0.125f);  // 1.25 s: turned at 1.125 s with 0.125 s carried over
  EXPECT_NEAR(X(pingPong), 7.5f, 1e-4f);
  Step(2, 0.125f);  // the excess carried over: 0.5 s into the way back
  EXPECT_NEAR(X(pingPong), 5.0f, 1e-4f);
  Step(5, 0.125f);  // 1.125 s into the way back: turned again
  Step(1, 0.125f);  // 0.25 s into the second way out
  EXPECT_NEAR(X(pingPong), 2.5f, 1e-4f);

  TransformTweener& loop = MakeTweener(1.0f, TweenPlaybackType::Loop);
  // At 1 s the tween is at its end but not past it. The frame at 1.125 s wraps and carries 0.125 s
  // over, and the tenth frame makes that 0.25 s.
  Step(10, 0.125f);  // 0.25 s into the second period
  EXPECT_NEAR(X(loop), 2.5f, 1e-4f);
  Step(2, 0.125f);  // 0.5 s into the second period
  EXPECT_NEAR(X(loop), 5.0f, 1e-4f);
  EXPECT_EQ(completions, 1) << "only the eased Single run completed";
  EXPECT_TRUE(loop.Enabled());
}

// Dividing elapsed time by these durations would fail in different ways: 0 / 0 is not a number, an
// infinite duration gives a fraction stuck at 0, and a negative one runs backwards. All of them
// have to give the end pose from the first frame on.
TEST_F(MotionTest, ADurationThatCannotBeDividedByAppliesTheEndPose) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float seconds;
    TweenPlaybackType playback;
    float timeScale;
  };
  // A time scale of 0 with a duration of 0 is the 0 / 0 case, as no time has elapsed either.
  const Case cases[] = {
      {0.0f, TweenPlaybackType::Single, 0.0f},   {0.0f, TweenPlaybackType::Single, 1.0f},
      {0.0f, TweenPlaybackType::Loop, 0.0f},     {0.0f, TweenPlaybackType::PingPong, 0.0f},
      {0.0f, TweenPlaybackType::PingPong, 1.0f}, {nan, TweenPlaybackType::Single, 1.0f},
      {inf, TweenPlaybackType::Loop, 1.0f},      {-1.0f, TweenPlaybackType::PingPong, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "time " << c.seconds << ", playback "
                                    << static_cast<int>(c.playback) << ", scale " << c.timeScale);
    completions = 0;
    engine->GetTime().SetTimeScale(c.timeScale);
    TransformTweener& tween = MakeTweener(c.seconds, c.playback);
    for (int frame = 0; frame < 5; ++frame) {
      Step(1);
      const glm::vec3 p = tween.GetTransform().LocalPosition();
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
      EXPECT_FLOAT_EQ(p.x, 10.0f) << "the end pose, held";
    }
    // A Single tween completes once and disables itself even when time stands still; Loop and
    // PingPong hold the end pose and stay enabled.
    const bool single = c.playback == TweenPlaybackType::Single;
    EXPECT_EQ(completions, single ? 1 : 0);
    EXPECT_EQ(tween.Enabled(), !single);
    engine->Destroy(tween.Owner());
  }
}

TEST_F(MotionTest, ATranslatorBySpeedTakesDistanceOverSpeed) {
  auto& from = scene->CreateObject("From");
  auto& to = scene->CreateObject("To");
  to.GetTransform().SetPosition({10, 0, 0});
  auto& moved = scene->CreateObject("Moved");
  auto& holder = scene->CreateObject("Translator");
  // The duration is worked out when the translator is enabled, so the speeds and both ends must be
  // set first.
  holder.SetActive(false);
  auto& t = holder.AddComponent<Translator>();
  t.translationParamType = TranslationParamType::Speed;
  t.minimumMovementSpeed = t.maximumMovementSpeed = 2.0f;
  t.transformToTranslate = moved;
  t.startPosition = from;
  t.endPosition = to;
  holder.SetActive(true);
  // A distance of 10 at speed 2.
  EXPECT_FLOAT_EQ(t.MovementTime(), 5.0f);
  Step(20, 0.125f);
  EXPECT_NEAR(moved.GetTransform().Position().x, 5.0f, 1e-4f);
  // Moving the end changes the target but not the duration: 3.75 s of the original 5 s is three
  // quarters, and three quarters of 20 is 15.
  to.GetTransform().SetPosition({20, 0, 0});
  Step(10, 0.125f);  // three quarters of the way, to where the end is now
  EXPECT_NEAR(moved.GetTransform().Position().x, 15.0f, 1e-4f);
  // 5.25 s in all. As with the tweener, reaching 5 s exactly would not yet end the run.
  Step(12, 0.125f);
  EXPECT_FLOAT_EQ(moved.GetTransform().Position().x, 20.0f);
  EXPECT_FALSE(t.Enabled());

  // No speed at all: straight to the end rather than a division by zero.
  t.minimumMovementSpeed = t.maximumMovementSpeed = 0.0f;
  moved.GetTransform().SetPosition({0, 0, 0});
  t.SetEnabled(true);
  Step(1);
  EXPECT_FLOAT_EQ(moved.GetTransform().Position().x, 20.0f);
}

TEST_F(MotionTest, ARotatorTurnsOnlyWithTwoDistinctDirectChildren) {
  struct Case {
    const char* name;
    const char* rotated;  // "Wheel", "Axis", "Deep" (a grandchild) or "Self"
    const char* axis;
    bool turns;
  };
  const Case cases[] = {
      {"two children", "Wheel", "Axis", true},
      {"the same child twice", "Wheel", "Wheel", false},
      {"a grandchild", "Deep", "Axis", false},
      {"its own object", "Self", "Axis", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so warnings from earlier cases are not counted.
    engine::LogCapture capture(engine->GetLog());
    auto& self = scene->CreateObject("Rotator");
    self.SetActive(false);
    auto& wheel = scene->CreateObject("Wheel");
    wheel.SetParent(&self);
    auto& axis = scene->CreateObject("Axis");
    axis.SetParent(&self);
    // A quarter turn about z carries x onto y. The rotator turns about the axis object's x, so a
    // turn about the object's own y would show up as a different result.
    axis.GetTransform().SetLocalEuler({0, 0, 90});  // its x axis points up
    auto& deep = scene->CreateObject("Deep");
    deep.SetParent(&wheel);
    auto pick = [&](std::string_view name) -> engine::GameObject* {
      if (name == "Wheel") return &wheel;
      if (name == "Axis") return &axis;
      if (name == "Deep") return &deep;
      return &self;
    };
    auto& rotator = self.AddComponent<Rotator>();
    rotator.transformToRotate = pick(c.rotated);
    rotator.rotationAxisTransform = pick(c.axis);
    rotator.rotationSpeed = 90.0f;
    self.SetActive(true);
    Step(60);  // one second: a quarter turn about the up axis
    engine::GameObject* turned = pick(c.rotated);
    const glm::vec3 forward = turned->GetTransform().Forward();
    if (c.turns) {
      // A quarter turn about up carries forward from +z to +x.
      EXPECT_NEAR(forward.x, 1.0f, 1e-3f);
      EXPECT_TRUE(capture.Messages().empty());
    } else {
      EXPECT_NEAR(forward.z, 1.0f, 1e-5f) << "nothing turns";
      int warnings = 0;
      // The comparison adds 1 for each warning. After 60 frames a warning given every frame would
      // show as 60.
      for (const auto& m : capture.Messages()) warnings += m.level == engine::LogLevel::Warning;
      EXPECT_EQ(warnings, 1) << "one warning, not one a frame";
    }
    engine->Destroy(self);
    Step(1);
  }
}

// Writes a template with three rotators. Good has two distinct direct children and must not be
// reported, Bad turns a grandchild, and Same names one child for both roles.
TEST_F(MotionTest, TheContentCheckNamesEveryBrokenRotatorReference) {
  static std::atomic<int> counter{0};
  // Process id and counter keep test runs in parallel out of each other's folders.
  root = fs::temp_directory_path() /
         ("chompion-motion-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::create_directories(root / "templates");
  std::ofstream(root / "templates" / "mill.json") << R"({ "name": "Mill", "children": [
      { "name": "Good", "components": [ { "type": "Rotator", "transformToRotate": "Blades",
          "rotationAxisTransform": "Axis" } ],
        "children": [ { "name": "Blades" }, { "name": "Axis" } ] },
      { "name": "Bad", "components": [ { "type": "Rotator", "transformToRotate": "Blades/Tip",
          "rotationAxisTransform": "Blades" } ],
        "children": [ { "name": "Blades", "children": [ { "name": "Tip" } ] } ] },
      { "name": "Same", "components": [ { "type": "Rotator", "transformToRotate": "A",
          "rotationAxisTransform": "A" } ], "children": [ { "name": "A" } ] } ] })";
  engine::Assets assets(root, engine->GetLog());
  engine::AssetErrors errors;
  CheckRotatorReferences(assets, errors);
  // Stops the test here if the count is wrong, since the lines below index both entries.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].file, "templates/mill.json");
  // Indices count from 0, so children[1] is Bad. Its axis is a direct child, so only the object to
  // turn is at fault.
  EXPECT_EQ(errors[0].jsonPath, "children[1].components[0].transformToRotate");
  // When both references name the same child, the error is put on the axis.
  EXPECT_EQ(errors[1].jsonPath, "children[2].components[0].rotationAxisTransform");
}

TEST_F(MotionTest, TheTimeKeysSlowSpeedAndReset) {
  auto& input = engine::InstallInput(*engine);
  engine::ProgramInput hand(input);
  auto& holder = scene->CreateObject("Time");
  auto& controller = holder.AddComponent<TimeController>();
  controller.difference = 0.25f;
  hand.KeyDown(engine::Key::A);
  // The key acts on every frame it is held, and the controller keeps working while the time scale
  // is 0.
  Step(6);  // 1 - 6 x 0.25 would be below 0
  EXPECT_FLOAT_EQ(engine->GetTime().TimeScale(), 0.0f);
  hand.KeyUp(engine::Key::A);
  hand.KeyDown(engine::Key::S);
  Step(3);
  // 3 x 0.25 up from 0. Had the scale only been read as 0 while an unclamped -0.5 was kept, this
  // would give 0.25.
  EXPECT_FLOAT_EQ(engine->GetTime().TimeScale(), 0.75f);
  hand.KeyDown(engine::Key::D);
  Step(1);
  EXPECT_FLOAT_EQ(engine->GetTime().TimeScale(), 1.0f);
}

}  // namespace
}  // namespace game
