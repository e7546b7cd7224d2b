/*
 * Checks how animator controllers and animation curves are read from JSON: what loads, which
 * defaults are filled in, and which file, path and message a fault is reported with. Controller
 * tests start from one small valid document, change it, and pass it to the parser directly or
 * write it to a scratch directory and load it from there. A load gives either a controller or a
 * list of errors, while the curve parser and the record reader append to an error list the caller
 * supplies. Many expectations index errors by position, so the order of reporting is tested too.
 */
#include "engine/animation/animation_json.h"

#include "engine/assets/json_fields.h"
#include "tests/support/scratch_dir.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A valid controller to break one field at a time.
json Valid() {
  // Paths in the tests below count on these positions: state 0 is Idle with the one transition,
  // state 1 is Run without a clip, and clip 0 lasts 1 second with its event at 0.5. Reordering
  // entries here breaks those tests.
  return json::parse(R"({
    "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Fast", "type": "bool"}],
    "clips": [{"name": "idle", "length": 1, "loop": true,
               "events": [{"time": 0.5, "method": "OnStep"}]}],
    "layers": [{"name": "Base", "states": [
      {"name": "Idle", "clip": "idle",
       "transitions": [{"to": "Run", "conditions": [{"parameter": "Go", "mode": "If"}]}]},
      {"name": "Run"}]}]
  })");
}

// Joins the errors one per line, so a failed assertion prints what the parser really reported.
std::string Describe(const AssetErrors& errors) {
  std::string out;
  for (const AssetError& e : errors) out += e.ToString() + "\n";
  return out;
}

TEST(AnimationJsonTest, ValidControllerLoadsWithItsDefaults) {
  const AnimatorControllerLoad load = ParseAnimatorController(Valid(), "assets/anim/monster.json");
  ASSERT_TRUE(load.errors.empty()) << Describe(load.errors);
  ASSERT_TRUE(load.controller);
  const AnimatorController& c = *load.controller;
  EXPECT_EQ(c.name, "monster");  // from the file name
  EXPECT_TRUE(c.Built());
  const AnimatorTransition& t = c.layers[0].states[0].transitions[0];
  // The destination is written by name; "Run" is the second state, so it resolves to index 1.
  EXPECT_EQ(t.destinationIndex, 1);
  // The document gives no duration, fixedDuration, exit time or defaultState, so this and the
  // checks down to the default state index pin the defaults.
  EXPECT_FLOAT_EQ(t.duration, 0.25f);
  EXPECT_TRUE(t.fixedDuration);
  EXPECT_FALSE(t.hasExitTime);
  EXPECT_EQ(c.layers[0].defaultStateIndex, 0);
  EXPECT_EQ(c.clips[0].events[0].method, "OnStep");
}

TEST(AnimationJsonTest, EveryFaultNamesTheFileThePathAndWhatWasExpected) {
  struct Case {
    const char* name;
    const char* pointer;  // where to change Valid()
    // A null value means the member is removed instead of replaced.
    json value;
    const char* path;
    const char* message;
  };
  // Each row breaks one thing only. A pointer may also name something not there yet:
  // "/layers/0/states/2" is one past the last state, so assigning to it appends a third state, and
  // "/parameters/0/default" adds a new member.
  const Case cases[] = {
      {"unknown field", "/colour", 1, "colour", "unknown field \"colour\""},
      {"wrong type", "/layers/0/states/0/speed", "fast", "layers[0].states[0].speed",
       "expected a number, found a string"},
      {"unknown destination", "/layers/0/states/0/transitions/0/to", "Rnu",
       "layers[0].states[0].transitions[0].to", "unknown state \"Rnu\""},
      {"unknown parameter", "/layers/0/states/0/transitions/0/conditions/0/parameter", "Goo",
       "layers[0].states[0].transitions[0].conditions[0].parameter", "unknown parameter \"Goo\""},
      {"mode for another kind", "/layers/0/states/0/transitions/0/conditions/0/mode", "Greater",
       "layers[0].states[0].transitions[0].conditions[0].mode",
       "mode \"Greater\" does not apply to the trigger parameter \"Go\""},
      {"unknown mode", "/layers/0/states/0/transitions/0/conditions/0/mode", "Maybe",
       "layers[0].states[0].transitions[0].conditions[0].mode", "unknown value \"Maybe\""},
      {"unknown clip", "/layers/0/states/1/clip", "walk", "layers[0].states[1].clip",
       "unknown clip \"walk\""},
      {"duplicate state", "/layers/0/states/2", json{{"name", "Idle"}}, "layers[0].states[2].name",
       "duplicate state name \"Idle\""},
      {"event outside its clip", "/clips/0/events/0/time", 1.5, "clips[0].events[0].time",
       "time must be within the clip"},
      {"trigger default", "/parameters/0/default", true, "parameters[0].default",
       "a trigger has no default"},
      {"self transition on a state", "/layers/0/states/0/transitions/0/canTransitionToSelf", true,
       "layers[0].states[0].transitions[0].canTransitionToSelf", "unknown field"},
      {"bad key", "/clips/0/parts",
       json::parse(R"([{"path": "Body", "position": {"x": [[0, 1, 2]]}}])"),
       "clips[0].parts[0].position.x[0]", "a key is [time, value]"},
      {"keys out of order", "/clips/0/parts",
       json::parse(R"([{"position": {"y": [[0.5, 1], [0.2, 0]]}}])"),
       "clips[0].parts[0].position.y[1]", "keys must be in time order"},
      {"unknown default state", "/layers/0/defaultState", "Sleep", "layers[0].defaultState",
       "unknown state \"Sleep\""},
      {"missing layers", "/layers", nullptr, "layers", "missing required field"},
      {"transition that can never fire", "/layers/0/states/0/transitions/0/conditions",
       json::array(), "layers[0].states[0].transitions[0]",
       "a transition needs a condition or an exit time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json data = Valid();
    if (c.value.is_null()) {
      // Dropping the leading slash turns "/layers" into the key "layers". This works only for
      // members of the root object; a deeper pointer would be taken as one odd key and erase
      // nothing.
      data.erase(std::string(c.pointer).substr(1));
    } else {
      data[json::json_pointer(c.pointer)] = c.value;
    }
    const AnimatorControllerLoad load = ParseAnimatorController(data, "assets/anim/monster.json");
    EXPECT_FALSE(load.controller);
    // Exactly one error: a single fault must not set off follow-up errors elsewhere in the
    // controller.
    ASSERT_EQ(load.errors.size(), 1u) << Describe(load.errors);
    const AssetError& e = load.errors[0];
    EXPECT_EQ(e.file, "assets/anim/monster.json");
    EXPECT_EQ(e.jsonPath, c.path);
    // A substring match, so a row may give just the telling part of the message, as the self
    // transition row does.
    EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
  }
}

TEST(AnimationJsonTest, AllFaultsAreReportedTogether) {
  json data = Valid();
  data["layers"][0]["states"][0]["speed"] = "fast";
  data["layers"][0]["weight"] = "heavy";
  data["extra"] = true;
  const AnimatorControllerLoad load = ParseAnimatorController(data, "c.json");
  EXPECT_EQ(load.errors.size(), 3u) << Describe(load.errors);
  // The unknown key at the root comes first, although it was added last and the other two faults
  // lie deeper.
  EXPECT_EQ(load.errors[0].ToString(), "c.json: extra: unknown field \"extra\"");
}

class AnimationJsonFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_.Path();
    fs::create_directories(dir_ / "clips");
  }
  // Replaces any file of that name. The stream is a temporary, so it is flushed and closed before
  // the path is returned and the file can be loaded at once.
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path) << text;
    return path.string();
  }
  test_support::ScratchDir scratch_{"anim"};
  fs::path dir_;
};

TEST_F(AnimationJsonFileTest, ClipsFromOtherFilesLoadAndReportAgainstTheirOwnFile) {
  const std::string clipFile = Write("clips/wave.json", R"({"name": "wave", "loop": true,
        "parts": [{"path": "Arm", "rotation": {"z": [[0, 0], [1, 90]]}}]})");
  json controller = Valid();
  // A string in place of a clip object refers to another file, relative to the controller's own
  // directory.
  controller["clips"].push_back("clips/wave.json");
  controller["layers"][0]["states"][1]["clip"] = "wave";
  const std::string file = Write("monster.json", controller.dump());
  const AnimatorControllerLoad load = LoadAnimatorController(file);
  ASSERT_TRUE(load.controller) << Describe(load.errors);
  // The clip states no length; its keys are at 0 and 1, so it becomes 1.
  EXPECT_FLOAT_EQ(load.controller->clips[1].length, 1.0f);  // from its last key
  EXPECT_EQ(load.controller->partPaths, (std::vector<std::string>{"Arm"}));

  // Only the clip file changes; loading the same controller again has to read it afresh.
  Write("clips/wave.json", R"({"name": "wave", "parts": [{"path": "Arm", "spin": 3}]})");
  const AnimatorControllerLoad broken = LoadAnimatorController(file);
  EXPECT_FALSE(broken.controller);
  ASSERT_EQ(broken.errors.size(), 1u) << Describe(broken.errors);
  EXPECT_EQ(broken.errors[0].file, fs::path(clipFile).lexically_normal().generic_string());
  // The path starts at the clip file's root, not at clips[1] of the controller that refers to it.
  EXPECT_EQ(broken.errors[0].jsonPath, "parts[0].spin");

  // An absolute path is refused, and the error points at the reference in the controller.
  controller["clips"][1] = "/etc/passwd";
  const AnimatorControllerLoad absolute = ParseAnimatorController(controller, file);
  ASSERT_FALSE(absolute.errors.empty());
  EXPECT_EQ(absolute.errors[0].jsonPath, "clips[1]");
}

TEST_F(AnimationJsonFileTest, UnreadableOrMalformedFilesAreErrorsNotCrashes) {
  const std::string missing = (dir_ / "nothing.json").string();
  const AnimatorControllerLoad none = LoadAnimatorController(missing);
  ASSERT_EQ(none.errors.size(), 1u);
  EXPECT_EQ(none.errors[0].ToString(), missing + ": cannot open the file");

  // The value missing after "name" is on the third line of this text, which is the line the
  // message must give.
  const std::string bad = Write("bad.json", "{\n  \"layers\": [\n    {\"name\": }\n");
  const AnimatorControllerLoad malformed = LoadAnimatorController(bad);
  ASSERT_EQ(malformed.errors.size(), 1u);
  EXPECT_EQ(malformed.errors[0].file, bad);
  EXPECT_NE(malformed.errors[0].message.find("malformed JSON"), std::string::npos);
  EXPECT_NE(malformed.errors[0].message.find("line 3"), std::string::npos)
      << malformed.errors[0].message;

  const AnimatorControllerLoad wrongKind = ParseAnimatorController(json::array(), "list.json");
  ASSERT_EQ(wrongKind.errors.size(), 1u);
  EXPECT_EQ(wrongKind.errors[0].ToString(), "list.json: expected an object, found an array");
}

TEST(AnimationCurveJsonTest, ReadsEveryKeyFormAndRoundTrips) {
  AssetErrors errors;
  // Three key forms in one curve: [time, value], an object with named fields, and [time, value,
  // inTangent, outTangent].
  const AnimationCurve curve = ParseAnimationCurve(
      json::parse(R"({"keys": [[0, 0], {"time": 0.5, "value": 2, "outTangent": 1},
                                [1, 1, -2, 0]], "postWrap": "PingPong"})"),
      "settings.json", "characterGrowBounceCurve", errors);
  ASSERT_TRUE(errors.empty()) << Describe(errors);
  ASSERT_EQ(curve.Keys().size(), 3u);
  EXPECT_EQ(curve.Keys()[1].inTangent, 1.0f);  // one slope serves both sides
  EXPECT_EQ(curve.Keys()[2].inTangent, -2.0f);
  EXPECT_EQ(curve.postWrap, CurveWrap::PingPong);
  EXPECT_EQ(curve.Evaluate(0.5f), 2.0f);

  AssetErrors again;
  const AnimationCurve copy =
      ParseAnimationCurve(AnimationCurveToJson(curve), "copy.json", "", again);
  EXPECT_TRUE(again.empty()) << Describe(again);
  EXPECT_EQ(copy, curve);

  AssetErrors bad;
  ParseAnimationCurve(json::parse(R"({"keys": [[0, "x"]], "preWrap": "Bounce"})"), "s.json",
                      "curve", bad);
  ASSERT_EQ(bad.size(), 2u) << Describe(bad);
  // The wrap mode is reported before the key, though "keys" is written first.
  EXPECT_EQ(bad[0].jsonPath, "curve.preWrap");
  EXPECT_EQ(bad[1].jsonPath, "curve.keys[0][1]");
}

// A record with a curve field, as the settings or a tween declare it.
struct Bounce {
  AnimationCurve curve;
  void Fields(FieldVisitor& v) { v("curve", curve, kRequired); }
};

TEST(AnimationCurveJsonTest, CurveIsAnAuthoredFieldOfRecords) {
  const json data = json::parse(R"({"curve": {"keys": [
      {"time": 1, "value": 1}, {"time": 0, "value": 0, "outTangent": 3}],
      "postWrap": "Loop"}})");
  AssetErrors errors;
  JsonReadContext context{"data/settings.json", &errors, nullptr, nullptr};
  Bounce bounce;
  JsonFieldReader reader(data, "", context);
  bounce.Fields(reader);
  // Comes after Fields, because a key counts as unknown only once the record has visited the
  // fields it does have.
  reader.ReportUnknownKeys();
  ASSERT_TRUE(errors.empty()) << Describe(errors);
  ASSERT_EQ(bounce.curve.Keys().size(), 2u);
  // The keys are written at times 1 and 0. A curve sorts them, whereas the keys of a clip's part
  // must already be in order.
  EXPECT_EQ(bounce.curve.Keys()[0].time, 0.0f);  // sorted on reading
  EXPECT_EQ(bounce.curve.Keys()[0].outTangent, 3.0f);
  EXPECT_EQ(bounce.curve.postWrap, CurveWrap::Loop);
  // The keys span 0 to 1, so looping brings 1.5 back to 0.5.
  EXPECT_NEAR(bounce.curve.Evaluate(1.5f), bounce.curve.Evaluate(0.5f), 1e-6f);

  const json broken = json::parse(R"({"curve": {"keys": [{"value": 1}], "preWrap": "Sideways"}})");
  AssetErrors bad;
  JsonReadContext badContext{"data/settings.json", &bad, nullptr, nullptr};
  Bounce other;
  JsonFieldReader badReader(broken, "", badContext);
  other.Fields(badReader);
  // Both errors come from Fields alone, since unknown keys are not asked for here. The missing
  // time is expected ahead of the bad wrap mode.
  ASSERT_EQ(bad.size(), 2u) << Describe(bad);
  EXPECT_EQ(bad[0].jsonPath, "curve.keys[0].time");
  EXPECT_EQ(bad[1].jsonPath, "curve.preWrap");
}

}  // namespace
}  // namespace engine
