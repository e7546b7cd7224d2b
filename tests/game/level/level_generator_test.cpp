/*
 * Runs the level generator on small templates in a temporary folder and checks the segments,
 * islands and score blocks it places and the multiplier for a landing point. A test usually writes
 * its layout and adjusts the settings, then calls Generate(), which builds a new engine, points
 * the settings at data/levels/test, starts the generator and steps some frames. Changes to files
 * or settings therefore have to come before that call. Draws are seeded with the level number, so
 * a test can replay them itself or expect equal layouts from equal numbers.
 */
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/assets/templates.h"
#include "game/level/bonus_distance_block.h"
#include "game/level/level_generator.h"
#include "game/level/level_segment.h"
#include "game/level/start_segment.h"
#include "game/level/weighted_pick.h"
#include "level_test_support.h"

namespace {

using level_test::LevelEngine;
using level_test::TempAssets;

// The files and settings last for the whole test, while the engine is replaced by each Generate().
// That is why Generate() points the settings at the level data again each time.
class LevelGeneration : public ::testing::Test {
 protected:
  LevelGeneration() { level_test::WriteBasicSegments(files); }

  // Builds level `number` of data/levels/test in a fresh engine; returns the generator.
  game::LevelGenerator& Generate(int number, int frames = 10) {
    // Without this, make_unique would build the new engine while the old one was still alive, as
    // the assignment destroys the old one last. A generator reference from an earlier call is dead
    // from here on, so tests copy out what they want to keep.
    world.reset();  // one engine at a time
    world = std::make_unique<LevelEngine>(files.Root());
    events = &world->AddEvents();
    loadErrors = level_test::UseLevelGenerationData(settings, *world->assets, "data/levels/test");
    engine::GameObject& root = world->scene->CreateObject("LevelGenerator");
    auto& generator = root.AddComponent<game::LevelGenerator>();
    generator.Setup({.settings = &settings, .levelNumber = number});
    generator.StartLevelGeneration();
    // StartLevelGeneration() merely begins the work; these frames carry it out.
    world->Frames(frames);
    return generator;
  }
  std::vector<std::string> SegmentNames(const game::LevelGenerator& generator) const {
    std::vector<std::string> names;
    for (game::LevelSegment* s : generator.LevelSegments()) names.push_back(s->Owner().Name());
    return names;
  }

  // Members are destroyed in reverse order, so the engine in world goes before the settings, to
  // which its generator was given a pointer, and before the folder it reads from.
  TempAssets files;
  game::GameSettings settings = level_test::BasicSettings();
  std::unique_ptr<LevelEngine> world;
  game::GameEvents* events = nullptr;
  engine::AssetErrors loadErrors;
};

// Does by hand what Generate() does, because it has to attach a listener before the start, move
// the generator and count the frames.
TEST_F(LevelGeneration, LaysSegmentsEntranceToExitAndCompletesInTheFifthFrame) {
  level_test::WriteSingleLevel(files, level_test::kStartRunnerEnd);
  world = std::make_unique<LevelEngine>(files.Root());
  auto& hub = world->AddEvents();
  int started = 0;
  // Attached before the start because the event is raised inside StartLevelGeneration(): the count
  // is already 1 before a frame has run.
  hub.onLevelGenerationStarted.AddListener(nullptr, [&started] { ++started; });
  EXPECT_TRUE(
      level_test::UseLevelGenerationData(settings, *world->assets, "data/levels/test").empty());
  engine::GameObject& root = world->scene->CreateObject("LevelGenerator");
  // Away from the origin, so the first entrance can be seen to land on the generator's own
  // position and not just on zero.
  root.GetTransform().SetLocalPosition({5, 0, -3});
  auto& generator = root.AddComponent<game::LevelGenerator>();
  generator.Setup({.settings = &settings, .levelNumber = 3});
  generator.StartLevelGeneration();
  EXPECT_EQ(started, 1);
  int frames = 0;
  // The limit of 20 keeps a level that never completes from hanging the test; the ASSERT below
  // then reports it.
  while (!generator.GenerationComplete() && frames < 20) {
    world->Frames(1);
    ++frames;
  }
  // Shows that the work really is spread over frames and not done in one go.
  EXPECT_GE(frames, 4);
  ASSERT_TRUE(generator.GenerationComplete());
  EXPECT_TRUE(world->capture.Errors().empty()) << world->capture.Errors().front();

  const auto segments = generator.LevelSegments();
  ASSERT_EQ(SegmentNames(generator), (std::vector<std::string>{"Start", "Runner", "End"}));
  EXPECT_EQ(segments[0]->Entrance()->Position(), glm::vec3(5, 0, -3));
  // The positions are compared exactly here; the level with a turned exit below needs a tolerance
  // instead.
  for (std::size_t i = 1; i < segments.size(); ++i)
    EXPECT_EQ(segments[i]->Entrance()->Position(), segments[i - 1]->Exit()->Position());
  EXPECT_EQ(generator.FinalSegment(), segments.back());
  for (game::LevelSegment* s : segments) EXPECT_EQ(s->Owner().Parent(), &root);
  EXPECT_EQ(generator.LevelNumber(), 3);
  EXPECT_EQ(generator.LevelGenerationData()->bossDamagePerPunch, 2);
}

// A segment takes on the direction of the exit before it as well as its position, so one turned
// exit swings the runner, the end, the island and the blocks.
TEST_F(LevelGeneration, ATurnedExitTurnsEverythingAfterIt) {
  files.Write("templates/turn.json", R"({"name": "Turn", "components": [
      {"type": "LevelSegment", "entrance": "In", "exit": "Out"}],
    "children": [{"name": "In"}, {"name": "Out", "position": [0, 0, 6], "rotation": [0, 90, 0]}]})");
  level_test::WriteSingleLevel(files, R"({"sequences": [{"levelSegments": [
      {"levelSegment": "templates/start"}, {"levelSegment": "templates/turn"},
      {"levelSegment": "templates/runner"}, {"levelSegment": "templates/end"}]}]})");
  settings.islandsData.resize(1);
  settings.islandsData[0].islandPrefab.SetPath("templates/boss");  // any object will do
  settings.islandsData[0].offsetFromEndLevelSegmentExit = {3, 0, 1};
  auto& generator = Generate(1);
  ASSERT_TRUE(generator.GenerationComplete());
  // The start is 10 long and the turn adds 6, so the runner begins at z = 16. Its length of 20
  // then lies along X, which puts its exit at (20, 0, 16).
  game::LevelSegment* runner = generator.LevelSegments()[2];
  // +90 degrees about Y turns +Z into +X.
  EXPECT_NEAR(glm::distance(runner->Entrance()->Position(), glm::vec3(0, 0, 16)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(runner->Exit()->Position(), glm::vec3(20, 0, 16)), 0.0f, 1e-4f);
  // The island's offset is in the end segment's frame, from its origin.
  game::LevelSegment* end = generator.FinalSegment();
  ASSERT_EQ(generator.Islands().size(), 1u);
  engine::GameObject* island = generator.Islands()[0].island.Get();
  // In the turned frame the offset's 1 forward runs along +X and its 3 to the right along -Z.
  // Adding {3, 0, 1} in world axes would give another point.
  const glm::vec3 expected = end->Owner().GetTransform().TransformPoint({3, 0, 1});
  EXPECT_NEAR(glm::distance(island->GetTransform().Position(), expected), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::dot(island->GetTransform().Forward(), glm::vec3(1, 0, 0)), 1.0f, 1e-5f);
  EXPECT_EQ(island->Parent(), &generator.Owner());
  // The blocks run on along the turned track.
  const auto blocks = generator.BonusDistanceBlocks();
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_NEAR(glm::distance(blocks[0]->StartPointTransform()->Position(), end->Exit()->Position()),
              0.0f, 1e-4f);
  // Five blocks of 4 laid end to end reach 20 past the end segment's exit, along X because of the
  // turn.
  EXPECT_NEAR(blocks[4]->EndPointTransform()->Position().x, end->Exit()->Position().x + 20.0f,
              1e-3f);
}

TEST_F(LevelGeneration, ScoreBlocksCarryTwoToNPlusOneAndRepeatTheColours) {
  level_test::WriteSingleLevel(files, level_test::kStartRunnerEnd);
  auto& generator = Generate(1);
  const auto blocks = generator.BonusDistanceBlocks();
  ASSERT_EQ(blocks.size(), 5u);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    // The multiplier starts at 2, since 1 is what a landing short of the row earns. Five blocks
    // thus carry 2 to 6.
    EXPECT_EQ(blocks[i]->ScoreMultiplier(), static_cast<int>(i) + 2);
    // Formatted rather than "x" + std::string, on which GCC 12 at -O3 warns
    // falsely (-Wrestrict).
    EXPECT_EQ(blocks[i]->DistanceText(), fmt::format("x{}", i + 2));
    EXPECT_EQ(blocks[i]->CurrentColor(), settings.endBonusBlocksColors[i % 3]);
  }
  // There are three colours, so the fourth block starts over with the first one.
  EXPECT_EQ(blocks[3]->CurrentColor(), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(generator.LevelSegments().size(), 3u);  // blocks are not segments
}

TEST_F(LevelGeneration, MultiplierForLandingPointsBeforeOnAndPastTheRow) {
  level_test::WriteSingleLevel(files, level_test::kStartRunnerEnd);
  auto& generator = Generate(1);
  ASSERT_TRUE(generator.GenerationComplete());
  // The end segment's exit is at z = 40; five blocks of 4 run to z = 60.
  struct Case {
    glm::vec3 landing;
    int expected;
  };
  // Inside the row the multiplier is 2 plus the number of whole blocks passed. For z = 50 that is
  // (50 - 40) / 4 = 2.5, two whole blocks, so 4. At z = 60 five whole blocks are passed, which
  // would give 7, but the result is held at the last block's 6.
  const Case cases[] = {
      {{0, 0, 39}, 1},     // 1 short of the first block
      {{0, 0, 10}, 1},     // back on the island
      {{0, 0, 40}, 2},     // the first block's start
      {{0, 0, 43.9f}, 2},  // inside the first
      {{0, 0, 44}, 3},     // a boundary counts for the later block
      {{0, 0, 50}, 4},     // the middle of the third
      {{7, -3, 50}, 4},    // sideways and height do not matter
      {{0, 0, 59.9f}, 6},  // inside the last
      {{0, 0, 60}, 6},     // the end of the row
      {{0, 0, 500}, 6},    // far beyond the last of 5
  };
  for (const auto& c : cases)
    EXPECT_EQ(generator.GetBonusMultiplierForEndPosition(c.landing), c.expected) << c.landing.z;
}

TEST_F(LevelGeneration, NoBlocksOrNoLevelMeansMultiplierOne) {
  level_test::WriteSingleLevel(files, level_test::kStartRunnerEnd);
  // Having no score blocks does not stop a level from completing; any landing point then counts
  // once.
  settings.numberOfBonusScoreBlocks = 0;
  auto& generator = Generate(1);
  EXPECT_TRUE(generator.GenerationComplete());
  EXPECT_EQ(generator.GetBonusMultiplierForEndPosition({0, 0, 100}), 1);
}

TEST_F(LevelGeneration, WithoutAnEndSegmentItNeverCompletes) {
  level_test::WriteSingleLevel(files, R"({"sequences": [{"levelSegments": [
      {"levelSegment": "templates/start"}, {"levelSegment": "templates/runner"}]}]})");
  // Runs three times the usual number of frames, so the level is not taken for unfinished just
  // because it was stopped early.
  auto& generator = Generate(1, 30);
  EXPECT_FALSE(generator.GenerationComplete());
  EXPECT_TRUE(world->capture.Contains("EndSegment setup incorrect"));
  // The score blocks start at the end segment's exit, so without an end segment there are none.
  EXPECT_TRUE(generator.BonusDistanceBlocks().empty());
}

// The record loads with an error and holds no level, and the generator is started all the same. It
// has to log the level number it could not find and stay incomplete.
TEST_F(LevelGeneration, MissingLevelIsAnErrorNotACrash) {
  files.Write("data/levels/test.json",
              R"({"kind": "ThemeLevelGenerationData", "themeLevelData": []})");
  auto& generator = Generate(4);
  ASSERT_EQ(loadErrors.size(), 1u);
  EXPECT_EQ(loadErrors[0].jsonPath, "themeLevelData");
  EXPECT_FALSE(generator.GenerationComplete());
  EXPECT_TRUE(world->capture.Contains("has no level 4"));
}

TEST(WeightedPick, WalksTheWeightsInOrderAndPassesOverEmptyOnes) {
  // The running sums are 10, 10 and 40, and the pick is the first non-zero weight whose sum
  // reaches r. So 10 still belongs to index 0, 10.001 goes to index 2, and 40.5 is past the total
  // and gives -1.
  const std::vector<float> weights = {10, 0, 30};
  struct Case {
    float r;
    int expected;
  };
  const Case cases[] = {{0, 0}, {10, 0}, {10.001f, 2}, {25, 2}, {40, 2}, {40.5f, -1}};
  for (const auto& c : cases) EXPECT_EQ(game::WeightedPick(weights, c.r), c.expected) << c.r;
  // The sums of the first two entries already reach r = 0, yet both are passed over because their
  // weight is 0.
  EXPECT_EQ(game::WeightedPick(std::vector<float>{0, 0, 5}, 0.0f), 2);
  engine::Random random(7);
  // Index 1 has weight 0 and must not come up in any of the 2000 draws; the fixed seed makes them
  // the same on each run.
  for (int i = 0; i < 2000; ++i) EXPECT_NE(game::DrawWeighted(weights, random), 1);
}

TEST_F(LevelGeneration, RandomSequencesDrawFromTheSeedAndEmptyElementsAreSkipped) {
  // One fixed plain piece, then three draws between an empty element and a
  // plain piece, then the end: every draw is consumed, an empty draw places
  // nothing and the next piece attaches where it would have.
  files.Write("templates/piece.json", R"({"name": "Piece", "components": [
      {"type": "LevelSegment", "entrance": "In", "exit": "Out"}],
    "children": [{"name": "In"}, {"name": "Out", "position": [0, 0, 3]}]})");
  level_test::WriteSingleLevel(files, R"({"sequences": [
      {"levelSegments": [{"levelSegment": "templates/start"}, {"levelSegment": "templates/runner"}]},
      {"random": true, "numberOfSegments": 6, "levelSegments": [
        {"levelSegment": null, "percentageChance": 50, "random": true},
        {"levelSegment": "templates/piece", "percentageChance": 50, "random": true}]},
      {"levelSegments": [{"levelSegment": "templates/end"}]}]})");
  for (int level : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE("level " + std::to_string(level));
    // The draws the generator makes, in order: the start's variant, then six.
    engine::Random reference(level);
    // The result is thrown away, but the call has to be made: the generator draws the start's
    // variant first, and without this step the six draws below would be out of line with its own.
    reference.Range(0, 3);
    int pieces = 0;
    // The weights add up to 100, which is the range drawn from. Pick 1 is the piece and pick 0 the
    // empty element.
    for (int i = 0; i < 6; ++i)
      if (game::WeightedPick(std::vector<float>{50, 50}, reference.Range(0.0f, 100.0f)) == 1)
        ++pieces;
    auto& generator = Generate(level);
    ASSERT_TRUE(generator.GenerationComplete());
    const auto names = SegmentNames(generator);
    // The 3 are the start, the runner and the end. If four of the six draws give a piece, the
    // level has 7 segments and logs 2 skips.
    EXPECT_EQ(static_cast<int>(names.size()), 3 + pieces);
    const auto segments = generator.LevelSegments();
    for (std::size_t i = 1; i < segments.size(); ++i)
      EXPECT_EQ(segments[i]->Entrance()->Position(), segments[i - 1]->Exit()->Position());
    // An empty element is logged once for each time it is drawn. Any other error fails the test.
    int skipped = 0;
    for (const auto& e : world->capture.Errors()) {
      if (e.find("sequences[1].levelSegments[0] has no segment template; skipped") !=
          std::string::npos)
        ++skipped;
      else
        ADD_FAILURE() << e;
    }
    EXPECT_EQ(skipped, 6 - pieces);
  }
}

TEST_F(LevelGeneration, SameLevelGivesTheSameLayoutAndTheSameIsland) {
  files.Write("templates/piece_a.json", R"({"name": "A", "components": [
      {"type": "LevelSegment", "entrance": "In", "exit": "Out"}],
    "children": [{"name": "In"}, {"name": "Out", "position": [0, 0, 3]}]})");
  // B is longer than A, shifts sideways and bends the track by 10 degrees, so the order of the
  // pieces changes where the level ends, not just how many there are of each.
  files.Write("templates/piece_b.json", R"({"name": "B", "components": [
      {"type": "LevelSegment", "entrance": "In", "exit": "Out"}],
    "children": [{"name": "In"}, {"name": "Out", "position": [1, 0, 5], "rotation": [0, 10, 0]}]})");
  level_test::WriteSingleLevel(files, R"({"sequences": [
      {"levelSegments": [{"levelSegment": "templates/start"}]},
      {"random": true, "numberOfSegments": 8, "levelSegments": [
        {"levelSegment": "templates/piece_a", "percentageChance": 1},
        {"levelSegment": "templates/piece_b", "percentageChance": 1}]},
      {"levelSegments": [{"levelSegment": "templates/runner"}, {"levelSegment": "templates/end"}]}]})");
  struct Layout {
    std::vector<std::string> names;
    int variant;
    glm::vec3 endExit;
    // Compares the end position bit for bit, with no tolerance: the same draws must lead to the
    // same arithmetic.
    bool operator==(const Layout&) const = default;
  };
  // Returns copies, since the generator it reads from is destroyed by the next Generate().
  auto layoutOf = [&](int level) {
    auto& generator = Generate(level);
    EXPECT_TRUE(generator.GenerationComplete());
    auto* start = generator.LevelSegments().front()->GetComponent<game::StartSegment>();
    return Layout{SegmentNames(generator), start->SelectedVariantIndex(),
                  generator.FinalSegment()->Exit()->Position()};
  };
  std::vector<Layout> layouts;
  for (int level = 1; level <= 6; ++level) layouts.push_back(layoutOf(level));
  // Builds each level again after the other levels have run, so anything one level leaves behind
  // for the next would show up as a difference.
  for (int level = 1; level <= 6; ++level) EXPECT_EQ(layoutOf(level), layouts[level - 1]) << level;
  int distinct = 0;
  for (std::size_t i = 1; i < layouts.size(); ++i)
    if (!(layouts[i] == layouts[0])) ++distinct;
  // Of the five levels compared with level 1, one may match it by chance. Without this check, a
  // generator that ignored the level number would pass the test.
  EXPECT_GE(distinct, 4);
}

}  // namespace
