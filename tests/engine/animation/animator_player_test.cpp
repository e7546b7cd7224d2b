/*
 * Drives an AnimatorPlayer by hand, without an engine, feeding it chosen time steps and checking
 * the notices, state info, parameter values and poses that come back. Most tests share a fixture
 * that parses the JSON monster and builds a player on it; two others assemble small controllers in
 * code, which must go through Build() before a player can use them. Requests such as SetTrigger,
 * Play and CrossFade show their effect on states at the next Update, so the tests set something,
 * step, then look. Step lengths are chosen so that state times land on, just before or just past
 * an exit point or a clip event.
 */
#include "engine/animation/animator_player.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/animation_json.h"
#include "engine/base/log.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

// A small monster: idle, attack, run and jump on the base layer, a waving
// arm on a second layer.
constexpr const char* kMonster = R"({
  "name": "Monster",
  "parameters": [
    {"name": "Speed", "type": "float"},
    {"name": "Mult", "type": "float", "default": 1},
    {"name": "Attack", "type": "trigger"},
    {"name": "Jump", "type": "trigger"},
    {"name": "Die", "type": "trigger"}
  ],
  "clips": [
    {"name": "idle", "length": 1, "loop": true,
     "parts": [{"path": "Body", "position": {"y": {"keys": [[0, 0], [1, 1]], "tangents": "Linear"}}}],
     "events": [{"time": 0.25, "method": "OnIdleQuarter"}, {"time": 0, "method": "OnIdleStart"}]},
    {"name": "attack", "length": 0.5,
     "parts": [{"path": "Body", "position": {"x": {"keys": [[0, 0], [0.5, 1]], "tangents": "Linear"}}}],
     "events": [{"time": 0.25, "method": "OnAttackPoint", "int": 3, "string": "left"}]},
    {"name": "run", "length": 0.5, "loop": true,
     "parts": [{"path": "Body", "position": {"z": {"keys": [[0, 0], [0.5, 2]], "tangents": "Linear"}}}]},
    {"name": "wave", "length": 1, "loop": true,
     "parts": [{"path": "Arm", "rotation": {"z": {"keys": [[0, 0], [1, 90]], "tangents": "Linear"}}}]}
  ],
  "layers": [
    {"name": "Base", "defaultState": "Idle",
     "states": [
       {"name": "Idle", "clip": "idle", "handlers": ["IdleHandler"],
        "transitions": [
          {"to": "Attack", "conditions": [{"parameter": "Attack", "mode": "If"}], "duration": 0.25},
          {"to": "Run", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.5}],
           "duration": 0}]},
       {"name": "Attack", "clip": "attack",
        "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0}]},
       {"name": "Run", "clip": "run", "speedParameter": "Mult",
        "transitions": [
          {"to": "Idle", "conditions": [{"parameter": "Speed", "mode": "Less", "threshold": 0.5}],
           "duration": 0},
          {"to": "Jump", "conditions": [{"parameter": "Jump", "mode": "If"}], "duration": 0}]},
       {"name": "Jump",
        "transitions": [{"to": "Run", "hasExitTime": true, "exitTime": 1, "duration": 0}]},
       {"name": "Pose", "clip": "attack"},
       {"name": "Move", "blend": {"parameter": "Speed",
                                  "motions": [{"clip": "run", "threshold": 1},
                                              {"clip": "idle", "threshold": 0}]}},
       {"name": "Dead"}
     ],
     "anyStateTransitions": [
       {"to": "Dead", "conditions": [{"parameter": "Die", "mode": "If"}], "duration": 0.5}
     ]},
    {"name": "Upper", "weight": 0, "states": [{"name": "Wave", "clip": "wave"}]}
  ]
})";

// Malformed JSON makes parse() throw, while a mistake in the controller's content arrives in
// load.errors and is turned into a test failure.
std::shared_ptr<const AnimatorController> Load(const char* text) {
  const AnimatorControllerLoad load =
      ParseAnimatorController(nlohmann::json::parse(text), "test.json");
  // ADD_FAILURE does not stop the function, so all the errors are listed and the controller is
  // still returned.
  for (const AssetError& e : load.errors) ADD_FAILURE() << e.ToString();
  return load.controller;
}

// "enter Idle", "exit Idle", "event OnAttackPoint" (layer > 0 prefixed "1:").
std::vector<std::string> Describe(const std::vector<AnimatorNotice>& notices) {
  std::vector<std::string> out;
  for (const AnimatorNotice& n : notices) {
    std::string text = n.layer > 0 ? std::to_string(n.layer) + ":" : "";
    switch (n.kind) {
      case AnimatorNotice::Kind::StateEnter:
        text += "enter " + std::string(n.stateName);
        break;
      case AnimatorNotice::Kind::StateExit:
        text += "exit " + std::string(n.stateName);
        break;
      case AnimatorNotice::Kind::Event:
        text += "event " + n.event->method;
        break;
    }
    out.push_back(text);
  }
  return out;
}

// Keeps the enter and exit lines in their order and drops the clip events, so tests about
// transitions need not account for Idle's looping events. It filters on the text "event", so a
// state with that word in its name would be dropped too.
std::vector<std::string> StateChanges(const std::vector<AnimatorNotice>& notices) {
  std::vector<std::string> out;
  for (const std::string& s : Describe(notices))
    if (s.find("event") == std::string::npos) out.push_back(s);
  return out;
}

using Strings = std::vector<std::string>;

// The order of the members matters: player_ is built from monster_ and log_, so both must be
// declared before it. The capture is created in SetUp, after the player, and so sees what is
// logged from the test body onward. It is also destroyed before the log it listens to.
class AnimatorPlayerTest : public testing::Test {
 protected:
  void SetUp() override { capture_ = std::make_unique<LogCapture>(log_); }

  Log log_;
  std::unique_ptr<LogCapture> capture_;
  std::shared_ptr<const AnimatorController> monster_ = Load(kMonster);
  AnimatorPlayer player_{monster_, &log_, "Monster"};
};

TEST_F(AnimatorPlayerTest, FirstUpdateEntersTheDefaultStateOfEveryLayer) {
  // A zero-length step is enough to enter the default states. Layer 1 enters Wave although its
  // authored weight is 0: weight affects the pose, not whether the layer runs.
  EXPECT_EQ(Describe(player_.Update(0.0f)), (Strings{"enter Idle", "1:enter Wave"}));
  EXPECT_EQ(player_.CurrentState(0).name, "Idle");
  EXPECT_EQ(player_.CurrentState(1).name, "Wave");
  EXPECT_EQ(player_.GetFloat("Mult"), 1.0f);  // the authored default
  EXPECT_TRUE(player_.Update(0.0f).empty());
}

// The step that notices the trigger starts the fade at zero and gives none of its own time to it.
// The two later steps of 0.125 s therefore make up the whole 0.25 s fade: the first reads 0.5, the
// second completes it.
TEST_F(AnimatorPlayerTest, TriggerStartsACrossFadeAndIsConsumed) {
  player_.Update(0.1f);
  player_.SetTrigger("Attack");
  EXPECT_TRUE(player_.GetBool("Attack"));
  EXPECT_EQ(StateChanges(player_.Update(0.1f)), (Strings{"enter Attack"}));
  EXPECT_FALSE(player_.GetBool("Attack"));
  ASSERT_TRUE(player_.IsInTransition());
  EXPECT_EQ(player_.CurrentState().name, "Idle");
  EXPECT_EQ(player_.NextState().name, "Attack");
  EXPECT_NEAR(player_.TransitionInfo().duration, 0.25f, 1e-6f);

  EXPECT_TRUE(StateChanges(player_.Update(0.125f)).empty());
  EXPECT_NEAR(player_.TransitionInfo().normalizedTime, 0.5f, 1e-5f);
  // Entering is reported when the fade starts and leaving when it ends, so between the two notices
  // both states are active.
  EXPECT_EQ(StateChanges(player_.Update(0.125f)), (Strings{"exit Idle"}));
  EXPECT_FALSE(player_.IsInTransition());
  EXPECT_EQ(player_.CurrentState().name, "Attack");
  // The destination ran during the fade.
  EXPECT_NEAR(player_.CurrentState().normalizedTime, 0.5, 1e-6);
}

// A trigger is cleared by the transition that uses it, not by the passing of frames, so one set
// too early waits for a state that listens.
TEST_F(AnimatorPlayerTest, TriggerStaysSetUntilAStateUsesIt) {
  player_.Update(0.1f);
  player_.SetTrigger("Jump");  // only Run listens to it
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(StateChanges(player_.Update(0.1f)).empty());
  EXPECT_TRUE(player_.GetBool("Jump"));
  player_.SetFloat("Speed", 1.0f);
  // With a duration of 0 the fade starts and ends within one update, so both notices arrive
  // together, the entry before the exit.
  EXPECT_EQ(StateChanges(player_.Update(0.1f)), (Strings{"enter Run", "exit Idle"}));
  // Jump was already set when Run was entered, yet it is taken one update later: a layer does not
  // chain two transitions within this step.
  EXPECT_EQ(StateChanges(player_.Update(0.1f)), (Strings{"enter Jump", "exit Run"}));
  EXPECT_FALSE(player_.GetBool("Jump"));
  player_.ResetTrigger("Jump");
}

TEST_F(AnimatorPlayerTest, ExitTimeEndsANonLoopingState) {
  player_.Update(0.0f);
  player_.Play("Attack");
  // Play reports the exit before the entry, the reverse of what a transition does. Handlers that
  // depend on the order have to allow for both.
  EXPECT_EQ(StateChanges(player_.Update(0.0f)), (Strings{"exit Idle", "enter Attack"}));
  // The clip is 0.5 s long: a quarter of it per step.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(StateChanges(player_.Update(0.125f)).empty()) << i;
    EXPECT_EQ(player_.CurrentState().name, "Attack");
  }
  // The fourth step brings the time to 4 x 0.125 = 0.5 s, normalized time 1, which equals the exit
  // time. Reaching the exit point is thus enough; it need not be passed.
  EXPECT_EQ(StateChanges(player_.Update(0.125f)), (Strings{"enter Idle", "exit Attack"}));
  EXPECT_EQ(player_.CurrentState().name, "Idle");
  // The new state starts at zero and gets nothing from the step that ended the old one. An exact
  // comparison works for that reason.
  EXPECT_EQ(player_.CurrentState().normalizedTime, 0.0);
}

// Checks that a condition turning true after the exit point does not fire at once but waits for
// the same point of the next loop.
TEST(AnimatorExitTimeTest, ExitTimeBelowOneWaitsForThatFractionOfALoop) {
  AnimatorController c;
  c.parameters = {{"Stop", AnimatorParameterType::Bool}};
  AnimationClip walk;
  walk.name = "walk";
  walk.length = 1.0f;
  walk.loop = true;
  c.clips = {walk};
  AnimatorTransition stop;
  stop.destination = "Stop";
  stop.conditions = {{"Stop", ConditionMode::If}};
  stop.hasExitTime = true;
  stop.exitTime = 0.5f;
  stop.duration = 0.0f;
  AnimatorState walking;
  walking.name = "Walk";
  walking.clip = "walk";
  walking.transitions = {stop};
  AnimatorState stopped;
  stopped.name = "Stop";
  AnimatorLayer layer;
  layer.name = "Base";
  layer.states = {walking, stopped};
  c.layers = {layer};
  // Build() has to succeed before the player is made, because the player receives a copy of the
  // controller as it is at that moment.
  ASSERT_TRUE(c.Build().empty());
  AnimatorPlayer player(std::make_shared<AnimatorController>(c), nullptr, "walker");

  player.Update(0.0f);
  player.Update(0.25f);
  player.Update(0.25f);
  player.Update(0.25f);  // 0.75: past this loop's exit point
  // The exit point at 0.5 went by while Stop was still false, so that pass did not count.
  player.SetBool("Stop", true);
  std::vector<double> times;
  // The walk runs 1.0, 1.25, 1.5 and leaves on the third step, giving three entries. Firing at
  // once would give one, and the limit of four ends the loop if the transition never comes.
  for (int i = 0; i < 4 && player.CurrentState().name == "Walk"; ++i) {
    player.Update(0.25f);
    times.push_back(player.CurrentState().normalizedTime);
  }
  // Left at 1.5, the next loop's exit point, not before.
  EXPECT_EQ(player.CurrentState().name, "Stop");
  EXPECT_EQ(times.size(), 3u);
}

// One row of the condition table. The parameter type decides which of the three value fields is
// read; the others are placeholders. For a trigger, boolValue says whether it is set at all.
struct ConditionCase {
  const char* name;
  AnimatorParameterType type;
  ConditionMode mode;
  float threshold;
  float floatValue;
  int intValue;
  bool boolValue;
  bool fires;
};

class AnimatorConditionTest : public testing::TestWithParam<ConditionCase> {};

// Two states without clips, A and B, are joined by one transition of zero duration. A single
// update then enters A, tests the condition and, if it holds, already has B as the current state.
TEST_P(AnimatorConditionTest, TransitionFiresExactlyWhenItsConditionHolds) {
  const ConditionCase& c = GetParam();
  AnimatorController controller;
  controller.parameters = {{"P", c.type}};
  AnimatorTransition t;
  t.destination = "B";
  t.conditions = {{"P", c.mode, c.threshold}};
  t.duration = 0.0f;
  AnimatorState a;
  a.name = "A";
  a.transitions = {t};
  AnimatorState b;
  b.name = "B";
  AnimatorLayer layer;
  layer.name = "Base";
  layer.states = {a, b};
  controller.layers = {layer};
  ASSERT_TRUE(controller.Build().empty());
  AnimatorPlayer player(std::make_shared<AnimatorController>(controller), nullptr, "p");
  // The value is written before the first update, which shows that parameters can be set before a
  // default state has been entered.
  switch (c.type) {
    case AnimatorParameterType::Float:
      player.SetFloat("P", c.floatValue);
      break;
    case AnimatorParameterType::Int:
      player.SetInteger("P", c.intValue);
      break;
    case AnimatorParameterType::Bool:
      player.SetBool("P", c.boolValue);
      break;
    case AnimatorParameterType::Trigger:
      // A trigger can only be raised, so the unset case is made by leaving it alone.
      if (c.boolValue) player.SetTrigger("P");
      break;
  }
  player.Update(0.1f);
  EXPECT_EQ(player.CurrentState().name, c.fires ? "B" : "A");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AnimatorConditionTest,
    testing::Values(ConditionCase{"FloatGreater", AnimatorParameterType::Float,
                                  ConditionMode::Greater, 0.5f, 0.6f, 0, false, true},
                    ConditionCase{"FloatGreaterIsStrict", AnimatorParameterType::Float,
                                  ConditionMode::Greater, 0.5f, 0.5f, 0, false, false},
                    ConditionCase{"FloatLess", AnimatorParameterType::Float, ConditionMode::Less,
                                  0.5f, 0.4f, 0, false, true},
                    ConditionCase{"FloatLessIsStrict", AnimatorParameterType::Float,
                                  ConditionMode::Less, 0.5f, 0.5f, 0, false, false},
                    ConditionCase{"IntEquals", AnimatorParameterType::Int, ConditionMode::Equals,
                                  3.0f, 0, 3, false, true},
                    ConditionCase{"IntEqualsOther", AnimatorParameterType::Int,
                                  ConditionMode::Equals, 3.0f, 0, 4, false, false},
                    ConditionCase{"IntNotEqual", AnimatorParameterType::Int,
                                  ConditionMode::NotEqual, 3.0f, 0, 4, false, true},
                    ConditionCase{"IntGreater", AnimatorParameterType::Int, ConditionMode::Greater,
                                  2.0f, 0, 2, false, false},
                    ConditionCase{"IntLess", AnimatorParameterType::Int, ConditionMode::Less, 2.0f,
                                  0, 1, false, true},
                    ConditionCase{"BoolIf", AnimatorParameterType::Bool, ConditionMode::If, 0.0f, 0,
                                  0, true, true},
                    ConditionCase{"BoolIfFalse", AnimatorParameterType::Bool, ConditionMode::If,
                                  0.0f, 0, 0, false, false},
                    ConditionCase{"BoolIfNot", AnimatorParameterType::Bool, ConditionMode::IfNot,
                                  0.0f, 0, 0, false, true},
                    ConditionCase{"TriggerSet", AnimatorParameterType::Trigger, ConditionMode::If,
                                  0.0f, 0, 0, true, true},
                    ConditionCase{"TriggerUnset", AnimatorParameterType::Trigger, ConditionMode::If,
                                  0.0f, 0, 0, false, false}),
    [](const testing::TestParamInfo<ConditionCase>& info) { return info.param.name; });

// A step covers its start time but not its end time, which keeps an event on the border of two
// steps from firing twice or being lost. Going 0 to 0.5 therefore includes the event at 0, while
// 0.5 to 1.0 leaves the next loop's start to the following step. Events come out by time, although
// the JSON lists the quarter event first.
TEST_F(AnimatorPlayerTest, ClipEventsFireOncePerLoopCrossing) {
  EXPECT_EQ(Describe(player_.Update(0.0f)), (Strings{"enter Idle", "1:enter Wave"}));
  EXPECT_EQ(Describe(player_.Update(0.5f)), (Strings{"event OnIdleStart", "event OnIdleQuarter"}));
  EXPECT_TRUE(Describe(player_.Update(0.5f)).empty());  // 0.5 .. 1.0: nothing passed
  EXPECT_EQ(Describe(player_.Update(0.5f)), (Strings{"event OnIdleStart", "event OnIdleQuarter"}));
  // A long frame reports every crossing, in order.
  EXPECT_EQ(Describe(player_.Update(2.5f)), (Strings{"event OnIdleStart", "event OnIdleQuarter",
                                                     "event OnIdleStart", "event OnIdleQuarter"}));
  // A non-looping clip fires its events once, however long it is held.
  player_.Play("Pose");
  // Play takes effect before time moves. Idle stood at 4.0, exactly on a loop start, and would
  // have reported OnIdleStart had it received any of this step; Pose gets the full 0.3 s and
  // passes 0.25.
  const std::vector<AnimatorNotice> notices = player_.Update(0.3f);
  ASSERT_EQ(Describe(notices), (Strings{"exit Idle", "enter Pose", "event OnAttackPoint"}));
  EXPECT_EQ(notices[2].clipName, "attack");
  EXPECT_EQ(notices[2].event->intParameter, 3);
  EXPECT_EQ(notices[2].event->stringParameter, "left");
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(Describe(player_.Update(0.3f)).empty());
  // No time, no events.
  player_.Play("Idle");
  // This step enters Idle at time 0, where an event sits. Neither it nor the next one covers any
  // time, so that event stays unfired.
  player_.Update(0.0f);
  EXPECT_TRUE(Describe(player_.Update(0.0f)).empty());
}

// A fade requested by CrossFade gives the destination the whole step at once, unlike one started
// by a condition. Idle moves from 0.2 to 0.5 and Pose from 0 to 0.3, each passing an event at
// 0.25; the source's event is listed first. The fade lasts 0.5 s, so Idle has not left yet.
TEST_F(AnimatorPlayerTest, CrossFadeFiresTheEventsOfBothStates) {
  player_.Update(0.0f);
  player_.Update(0.2f);  // Idle just before its quarter point
  player_.CrossFade("Pose", 0.5f);
  // Idle passes 0.25 and Pose passes its attack point (0.25 s) in one step.
  EXPECT_EQ(Describe(player_.Update(0.3f)),
            (Strings{"enter Pose", "event OnIdleQuarter", "event OnAttackPoint"}));
}

// Interrupting the fade from Idle to Attack drops Idle and makes Attack the source of a new fade
// to Dead, so at most two states are mixed. Once Dead is current, raising Die again neither
// restarts it nor yields any notice.
TEST_F(AnimatorPlayerTest, AnyStateTransitionInterruptsACrossFadeAndNeverRepeatsItself) {
  player_.Update(0.1f);
  player_.SetTrigger("Attack");
  player_.Update(0.1f);
  ASSERT_TRUE(player_.IsInTransition());
  player_.SetTrigger("Die");
  EXPECT_EQ(StateChanges(player_.Update(0.05f)), (Strings{"exit Idle", "enter Dead"}));
  EXPECT_EQ(player_.CurrentState().name, "Attack");
  EXPECT_EQ(player_.NextState().name, "Dead");
  EXPECT_EQ(StateChanges(player_.Update(0.5f)), (Strings{"exit Attack"}));
  EXPECT_EQ(player_.CurrentState().name, "Dead");
  player_.SetTrigger("Die");
  EXPECT_TRUE(StateChanges(player_.Update(0.1f)).empty());
}

// Playing the state that is already current does nothing unless a start time is given. With one,
// the state is left and entered again.
TEST_F(AnimatorPlayerTest, PlayJumpsToAStateAndRestartsOnlyWithATime) {
  player_.Update(0.0f);
  player_.SetFloat("Speed", 1.0f);  // keeps Run from going back to Idle
  player_.Play("Run");
  EXPECT_EQ(StateChanges(player_.Update(0.1f)), (Strings{"exit Idle", "enter Run"}));
  player_.Play("Run");
  EXPECT_TRUE(StateChanges(player_.Update(0.1f)).empty());
  player_.Play("Run", 0, 0.5f);
  EXPECT_EQ(StateChanges(player_.Update(0.0f)), (Strings{"exit Run", "enter Run"}));
  // The third argument of Play is a normalized time: 0.5 puts Run in the middle of its clip, which
  // is 0.25 s in.
  EXPECT_EQ(player_.CurrentState().normalizedTime, 0.5);
}

// The speeds multiply: 0.25 s x 2 from Mult x 0.5 from the player is 0.25 s, half of the 0.5 s
// clip. The reported speed contains both factors, hence 1 and not 2.
TEST_F(AnimatorPlayerTest, StateAndAnimatorSpeedsScaleTime) {
  player_.Update(0.0f);
  player_.SetFloat("Speed", 1.0f);  // keeps Run from going back to Idle
  player_.Play("Run");              // 0.5 s clip; its speed is multiplied by "Mult"
  player_.Update(0.0f);
  player_.SetFloat("Mult", 2.0f);
  player_.SetSpeed(0.5f);
  player_.Update(0.25f);
  EXPECT_NEAR(player_.CurrentState().normalizedTime, 0.5, 1e-6);
  EXPECT_NEAR(player_.CurrentState().speed, 1.0f, 1e-6f);
  player_.SetFloat("Mult", -3.0f);  // negative reads as stopped
  player_.Update(0.25f);
  EXPECT_NEAR(player_.CurrentState().normalizedTime, 0.5, 1e-6);
}

// Three rounds of six bad calls leave four messages. Those about "Nope" share one, since repeats
// are recognized by the name and not by the function called. The messages are in order of first
// use within the loop.
TEST_F(AnimatorPlayerTest, UnknownNamesAreLoggedOnceAndIgnored) {
  player_.Update(0.0f);
  for (int i = 0; i < 3; ++i) {
    player_.SetTrigger("Nope");
    player_.SetBool("Nope", true);
    EXPECT_EQ(player_.GetFloat("Nope"), 0.0f);
    player_.SetBool("Speed", true);  // a float used as a bool
    player_.Play("Fly");
    player_.SetLayerWeight(5, 1.0f);
  }
  EXPECT_EQ(player_.CurrentState().name, "Idle");
  // The write of the wrong type was refused, so the float keeps its default, and reading it with
  // the right type adds no message.
  EXPECT_EQ(player_.GetFloat("Speed"), 0.0f);
  const std::vector<LogMessage>& messages = capture_->Messages();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].text, "animator Monster: unknown parameter \"Nope\"");
  EXPECT_EQ(messages[1].text, "animator Monster: parameter \"Speed\" is a float, not a bool");
  EXPECT_EQ(messages[2].text, "animator Monster: unknown state \"Fly\" in layer 0");
  EXPECT_EQ(messages[3].text, "animator Monster: no layer 5");
  for (const LogMessage& m : messages) EXPECT_EQ(m.level, LogLevel::Warning);
}

// A controller that never went through Build() counts as none: calls are accepted, updates return
// no notices, and the repeated SetTrigger adds no second message. The capture is made before the
// player so that anything logged during construction is counted as well.
TEST(AnimatorPlayerInertTest, WithoutABuiltControllerNothingHappens) {
  Log log;
  LogCapture capture(log);
  AnimatorController unbuilt;
  unbuilt.name = "Raw";
  AnimatorPlayer player(std::make_shared<AnimatorController>(unbuilt), &log, "Box");
  EXPECT_FALSE(player.HasController());
  player.SetTrigger("Go");
  player.SetTrigger("Go");
  EXPECT_TRUE(player.Update(1.0f).empty());
  std::vector<PartPose> pose(2);
  player.EvaluatePose(pose);
  EXPECT_EQ(capture.Messages().size(), 2u);  // not built; no controller
  EXPECT_EQ(log.ErrorCount(), 0);
}

class AnimatorPoseTest : public AnimatorPlayerTest {
 protected:
  // Each call starts from a fresh rest pose and lets the player write over it, so results of an
  // earlier call cannot leak in. The scale of 2 is there to show whether an unkeyed channel is
  // left alone.
  std::vector<PartPose> Pose() {
    std::vector<PartPose> pose(monster_->partPaths.size());
    for (std::size_t i = 0; i < pose.size(); ++i) pose[i].scale = glm::vec3(2.0f);  // rest pose
    player_.EvaluatePose(pose);
    return pose;
  }
  // Looks up the index that a part has in partPaths, which is also its index in the pose. An
  // unknown path records a failure and yields 0, so the test goes on with another part's values.
  std::size_t Part(const std::string& path) {
    for (std::size_t i = 0; i < monster_->partPaths.size(); ++i)
      if (monster_->partPaths[i] == path) return i;
    ADD_FAILURE() << "no part " << path;
    return 0;
  }
};

TEST_F(AnimatorPoseTest, CrossFadeMixesTheTwoStatesPoses) {
  player_.Update(0.0f);
  player_.Update(0.5f);
  EXPECT_NEAR(Pose()[Part("Body")].position.y, 0.5f, 1e-5f);
  player_.CrossFade("Run", 1.0f);
  player_.Update(0.25f);
  // Idle at 0.75 (y 0.75), Run at 0.25 s (z 1), a quarter of the way over;
  // each clip leaves the other's axis at the rest value.
  const PartPose body = Pose()[Part("Body")];
  // Idle supplies 0.75 at weight 0.75 and Run the rest value 0 at weight 0.25, so y is 0.5625. For
  // z it is 0 x 0.75 + 1 x 0.25 = 0.25.
  EXPECT_NEAR(body.position.y, 0.5625f, 1e-5f);
  EXPECT_NEAR(body.position.z, 0.25f, 1e-5f);
  EXPECT_EQ(body.scale, glm::vec3(2.0f));  // unkeyed: the rest pose
}

TEST_F(AnimatorPoseTest, UpperLayerOverridesOnlyItsPartsByItsWeight) {
  player_.Update(0.0f);
  player_.SetLayerWeight(1, 0.5f);
  player_.Update(0.75f);
  const std::vector<PartPose> pose = Pose();
  // Wave at 0.75 s has turned 67.5 degrees, and half the layer weight brings the arm 33.75 degrees
  // from rest. The absolute dot product is compared because a quaternion and its negative are the
  // same rotation.
  const glm::quat expected = glm::slerp(glm::quat(1, 0, 0, 0), EulerDegrees({0, 0, 67.5f}), 0.5f);
  EXPECT_NEAR(std::abs(glm::dot(pose[Part("Arm")].rotation, expected)), 1.0f, 1e-5f);
  EXPECT_NEAR(pose[Part("Body")].position.y, 0.75f, 1e-5f);
  // A weight change shows in the next evaluated pose without an update. At 0 the arm is back at
  // the identity rotation, whose w is 1.
  player_.SetLayerWeight(1, 0.0f);
  EXPECT_NEAR(std::abs(Pose()[Part("Arm")].rotation.w), 1.0f, 1e-6f);
}

// Speed 0.25 lies between the thresholds 0 (idle) and 1 (run), so the weights are 0.75 and 0.25,
// although the JSON lists run first.
TEST_F(AnimatorPoseTest, BlendStateWeighsItsClipsByTheParameter) {
  player_.Update(0.0f);
  player_.SetFloat("Speed", 0.25f);  // three quarters idle, a quarter run
  player_.Play("Move", 0, 0.0f);
  player_.Update(0.0f);
  // Length 0.75 x 1 s + 0.25 x 0.5 s; half of it puts idle at 0.5 s, run at 0.25 s.
  EXPECT_NEAR(player_.CurrentState().length, 0.875f, 1e-6f);
  player_.Update(0.4375f);
  EXPECT_NEAR(player_.CurrentState().normalizedTime, 0.5, 1e-6);
  const PartPose body = Pose()[Part("Body")];
  // Both clips are sampled at the same normalized time, whatever their lengths. Idle gives y 0.5 x
  // 0.75 = 0.375, and run gives z 1 x 0.25 = 0.25.
  EXPECT_NEAR(body.position.y, 0.375f, 1e-5f);
  EXPECT_NEAR(body.position.z, 0.25f, 1e-5f);
}

}  // namespace
}  // namespace engine
