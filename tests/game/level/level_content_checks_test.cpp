// The --check-assets rules of level content, each shown on a small broken case.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/level/level_content_checks.h"
#include "level_test_support.h"

namespace {

using level_test::TempAssets;

// Holds well-formed start, runner, end and plain templates in a temporary asset folder, so that a
// case has to add just its one broken thing. GoogleTest makes a new fixture for each test, but the
// cases looped over inside one test share the folder: what a case writes stays there until a later
// case overwrites it.
class LevelContentChecks : public ::testing::Test {
 protected:
  LevelContentChecks() {
    log.SetConsoleEnabled(false);
    files.Write("templates/segments/start.json", R"({"components": [
      {"type": "LevelSegment", "entrance": "In", "exit": "Out"}, {"type": "StartSegment"}],
      "children": [{"name": "In"}, {"name": "Out"}]})");
    // RunnerGround sits on a grandchild of the root (Deck/Plank) and this template still passes,
    // so the ground check has to look deeper than the direct children.
    files.Write("templates/segments/runner.json", R"({"components": [
      {"type": "LevelSegment", "entrance": "In", "exit": "Out"},
      {"type": "RunnerSegment", "runnerPathSpline": "Path"}],
      "children": [{"name": "In"}, {"name": "Out"}, {"name": "Path"},
                   {"name": "Deck", "children": [{"name": "Plank", "components": [{"type": "RunnerGround"}]}]}]})");
    files.Write("templates/segments/end.json", R"({"components": [
      {"type": "LevelSegment", "entrance": "In", "exit": "Out"}, {"type": "EndSegment"}],
      "children": [{"name": "In"}, {"name": "Out"}]})");
    // A LevelSegment without a start, runner or end component: it may stand between the others and
    // fills none of the three roles.
    files.Write("templates/segments/plain.json", R"({"components": [
      {"type": "LevelSegment", "entrance": "In", "exit": "Out"}],
      "children": [{"name": "In"}, {"name": "Out"}]})");
    // Has no LevelSegment, so naming it in a layout is an error. Its mere presence among the
    // templates is not, since the clean cases run with this file in place.
    files.Write("templates/segments/prop.json", R"({"name": "Rock"})");
  }

  // Errors of the level rules for one layout (and the templates above).
  std::vector<std::string> ErrorsFor(const std::string& layout) {
    // The path is the same on each call, so the new layout replaces the previous one and its
    // errors cannot mix with the next case's.
    files.Write("data/levels/layouts/level.json", layout);
    // Made anew after the files are written, so nothing loaded for an earlier case is carried over
    // to this one.
    engine::Assets assets(files.Root(), log);
    engine::AssetErrors errors;
    game::CheckLevelContent(assets, errors);
    std::vector<std::string> out;
    for (const auto& e : errors) out.push_back(e.ToString());
    return out;
  }

  TempAssets files;
  engine::Log log;
};

// Joins finished sequence objects into one layout; two of them give {"sequences": [first,
// second]}. The strings go in as they are, so each must already be valid JSON.
std::string Layout(const std::vector<std::string>& sequences) {
  std::string out = R"({"sequences": [)";
  for (std::size_t i = 0; i < sequences.size(); ++i) out += (i ? ", " : "") + sequences[i];
  return out + "]}";
}
// A sequence of one element and no random flag. Fixed("end") names templates/segments/end, without
// the .json that the file has on disk.
std::string Fixed(const std::string& name) {
  return R"({"levelSegments": [{"levelSegment": "templates/segments/)" + name + R"("}]})";
}

TEST_F(LevelContentChecks, ALevelHasOneStartRunnerAndEndInOrderTheEndLast) {
  // The layout is an owned string because Layout() returns a temporary; a pointer into it would
  // dangle. The other two members point at literals, which live for the whole run.
  struct Case {
    const char* name;
    std::string layout;
    const char* expected;  // "" for clean
  };
  // The message names the role that was due, not the one found. With two starts, the second stands
  // where the runner is due; with two runner draws, the second stands where the end is due. The
  // draw between end and plain fails although it could give the end, because its other outcome
  // leaves the level without one.
  const std::vector<Case> cases = {
      {"the usual three", Layout({Fixed("start"), Fixed("runner"), Fixed("end")}), ""},
      {"plain pieces between",
       Layout({Fixed("start"), Fixed("plain"), Fixed("runner"), Fixed("end")}), ""},
      {"a draw among runners",
       Layout({Fixed("start"),
               R"({"random": true, "levelSegments": [
                   {"levelSegment": "templates/segments/runner", "percentageChance": 1},
                   {"levelSegment": "templates/segments/runner", "percentageChance": 2}]})",
               Fixed("end")}),
       ""},
      {"no end", Layout({Fixed("start"), Fixed("runner")}), "the level has no end segment"},
      {"two starts", Layout({Fixed("start"), Fixed("start"), Fixed("runner"), Fixed("end")}),
       "expected exactly one runner segment here"},
      {"runner first", Layout({Fixed("runner"), Fixed("start"), Fixed("end")}),
       "expected exactly one start segment here"},
      {"something after the end",
       Layout({Fixed("start"), Fixed("runner"), Fixed("end"), Fixed("plain")}),
       "nothing may follow the end segment"},
      {"a draw that may be the end or not",
       Layout({Fixed("start"), Fixed("runner"),
               R"({"random": true, "levelSegments": [
                   {"levelSegment": "templates/segments/end", "percentageChance": 1},
                   {"levelSegment": "templates/segments/plain", "percentageChance": 1}]})"}),
       "expected exactly one end segment here"},
      {"two draws of the runner",
       Layout({Fixed("start"),
               R"({"random": true, "numberOfSegments": 2, "levelSegments": [
                   {"levelSegment": "templates/segments/runner", "percentageChance": 1}]})",
               Fixed("end")}),
       "expected exactly one end segment here"},
      {"a prop as a segment",
       Layout({Fixed("start"), Fixed("prop"), Fixed("runner"), Fixed("end")}),
       "every element must be a start, runner, end or plain segment"},
      {"a negative weight",
       Layout({Fixed("start"), Fixed("runner"),
               R"({"random": true, "levelSegments": [
                   {"levelSegment": "templates/segments/end", "percentageChance": 2},
                   {"levelSegment": "templates/segments/end", "percentageChance": -1}]})"}),
       "percentageChance: must not be negative"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto errors = ErrorsFor(c.layout);
    // A clean case stops here, since the assertions further down read errors[0], which it must not
    // have.
    if (*c.expected == '\0') {
      // The text after << is evaluated only when the expectation fails, and then there is a first
      // error to show.
      EXPECT_TRUE(errors.empty()) << errors.front();
      continue;
    }
    // One mistake must give one error, not a trail of follow-up errors. ASSERT leaves the test on
    // a wrong count, because errors[0] is read next; the empty list has to be handled in the
    // message too, as a count of 0 also fails.
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors.front());
    EXPECT_NE(errors[0].find("data/levels/layouts/level.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
  }
}

// Breaks the templates themselves instead of the layout. The expected text holds the path of the
// faulty field inside the template, or names the component that is missing.
TEST_F(LevelContentChecks,
       SegmentTemplatesKeepTheirPointsBelowTheRootAndRunnersHaveAPathAndGround) {
  struct Case {
    const char* name;
    const char* json;
    const char* expected;
  };
  // Each template lacks one thing and has the rest, so that a single error is due: the runner
  // without a path has its ground, and the runner without ground borrows "In" as its path.
  const Case cases[] = {
      {"entrance on the root",
       R"({"components": [{"type": "LevelSegment", "entrance": ".", "exit": "Out"}],
         "children": [{"name": "Out"}]})",
       "components.LevelSegment.entrance: Entrance is the segment's root"},
      {"exit outside",
       R"({"components": [{"type": "LevelSegment", "entrance": "In", "exit": "/Elsewhere"}],
         "children": [{"name": "In"}]})",
       "components.LevelSegment.exit: Exit is not inside the segment"},
      {"arena without its LevelSegment", R"({"components": [{"type": "EndSegment"}]})",
       "this end segment needs a LevelSegment on its root"},
      {"runner without a path", R"({"name": "Bare", "components": [
         {"type": "LevelSegment", "entrance": "In", "exit": "Out"}, {"type": "RunnerSegment"}],
         "children": [{"name": "In"}, {"name": "Out"}, {"name": "G", "components": [{"type": "RunnerGround"}]}]})",
       "components.RunnerSegment.runnerPathSpline: a runner segment needs a runner path"},
      {"runner without ground", R"({"components": [
         {"type": "LevelSegment", "entrance": "In", "exit": "Out"}, {"type": "RunnerSegment", "runnerPathSpline": "In"}],
         "children": [{"name": "In"}, {"name": "Out"}]})",
       "No RunnerGround component found in the runner segment"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Overwrites the previous case's template, which would otherwise add its own error to the
    // count.
    files.Write("templates/segments/broken.json", c.json);
    // The layout is the good one and does not name broken.json, so the error shows that templates
    // are checked even when no layout uses them.
    const auto errors = ErrorsFor(Layout({Fixed("start"), Fixed("runner"), Fixed("end")}));
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors.front());
    EXPECT_NE(errors[0].find("templates/segments/broken.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
  }
}

// A score block is told by its BonusDistanceBlock component: templates/segments/plain also has a
// LevelSegment with both points, and is still refused.
TEST_F(LevelContentChecks, TheSettingsNameAScoreBlock) {
  files.Write("templates/blocks/block.json", R"({"components": [
    {"type": "LevelSegment", "entrance": "In", "exit": "Out"}, {"type": "BonusDistanceBlock"}],
    "children": [{"name": "In"}, {"name": "Out"}]})");
  struct Case {
    const char* settings;
    const char* expected;  // "" for clean
  };
  const Case cases[] = {
      {R"({"bonusDistanceBlockPrefab": "templates/blocks/block"})", ""},
      {R"({"bonusDistanceBlockPrefab": null})", "must name the score block template"},
      {R"({"bonusDistanceBlockPrefab": "templates/segments/plain"})",
       "\"templates/segments/plain\" is not a score block"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    // Has to be written before ErrorsFor(), which opens the assets and runs the checks in one go.
    files.Write("data/settings.json", c.settings);
    const auto errors = ErrorsFor(Layout({Fixed("start"), Fixed("runner"), Fixed("end")}));
    if (*c.expected == '\0') {
      EXPECT_TRUE(errors.empty()) << errors.front();
      continue;
    }
    ASSERT_EQ(errors.size(), 1u);
    // The error must point at the settings file and the field, not at the template that the field
    // names.
    EXPECT_NE(errors[0].find("data/settings.json: bonusDistanceBlockPrefab"), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
  }
}

}  // namespace
