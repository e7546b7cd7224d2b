/*
 * Grows grids of cells from small templates written to a temporary asset folder, then checks which
 * cells were placed, where, and in what order. Each test calls Grow, which writes a grid template,
 * instantiates it and hands back its generator with the growth already done. The results are read
 * from the generator's list of filled positions and from its owner's children. Randomness comes
 * from the engine's generator, so a test that compares two growths has to seed it before each one.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/templates.h"
#include "game/level/grid_generator.h"
#include "level_test_support.h"

namespace {

using level_test::LevelEngine;
using level_test::TempAssets;

// Cell templates: "full" grows a "full" cell in every direction; "dead" grows
// nothing (empty lists and zero weights); "pick" answers its third
// neighbour (weights 0, 0, 5) towards +x only.
void WriteCells(const TempAssets& files) {
  // The lists stand for directions by their place: the first is +x and the fourth is -y. All six
  // are given here, so growth stops at the grid's bounds or at filled cells.
  files.Write("templates/cells/full.json", R"({"name": "Full", "components": [
    {"type": "GridGeneratorCell", "neighbourData": [
      {"possibleNeighbours": [{"gridGeneratorCell": "templates/cells/full", "probability": 1}]},
      {"possibleNeighbours": [{"gridGeneratorCell": "templates/cells/full", "probability": 1}]},
      {"possibleNeighbours": [{"gridGeneratorCell": "templates/cells/full", "probability": 1}]},
      {"possibleNeighbours": [{"gridGeneratorCell": "templates/cells/full", "probability": 1}]},
      {"possibleNeighbours": [{"gridGeneratorCell": "templates/cells/full", "probability": 1}]},
      {"possibleNeighbours": [{"gridGeneratorCell": "templates/cells/full", "probability": 1}]}]}]})");
  // Two ways to end growth: a list with no entries, and a list whose weights add up to zero, where
  // there is nothing to pick from.
  files.Write("templates/cells/dead.json", R"({"name": "Dead", "components": [
    {"type": "GridGeneratorCell", "neighbourData": [
      {"possibleNeighbours": []},
      {"possibleNeighbours": [{"gridGeneratorCell": "templates/cells/full", "probability": 0}]}]}]})");
  // With weights 0, 0 and 5 the whole range of the draw belongs to the third entry, so the result
  // does not depend on the seed.
  files.Write("templates/cells/pick.json", R"({"name": "Pick", "components": [
    {"type": "GridGeneratorCell", "neighbourData": [
      {"possibleNeighbours": [
        {"gridGeneratorCell": "templates/cells/full", "probability": 0},
        {"gridGeneratorCell": "templates/cells/full", "probability": 0},
        {"gridGeneratorCell": "templates/cells/dead", "probability": 5}]}]}]})");
  // Along x there are two chances in three of another mixed cell and one in three of no template
  // at all. The third and fourth lists are empty, so growth stays in one layer; the fifth may pick
  // a dead cell, which ends growth there.
  files.Write("templates/cells/mixed.json", R"({"name": "Mixed", "components": [
    {"type": "GridGeneratorCell", "neighbourData": [
      {"possibleNeighbours": [{"gridGeneratorCell": "templates/cells/mixed", "probability": 2},
                              {"gridGeneratorCell": null, "probability": 1}]},
      {"possibleNeighbours": [{"gridGeneratorCell": "templates/cells/mixed", "probability": 2},
                              {"gridGeneratorCell": null, "probability": 1}]},
      {"possibleNeighbours": []}, {"possibleNeighbours": []},
      {"possibleNeighbours": [{"gridGeneratorCell": "templates/cells/mixed", "probability": 2},
                              {"gridGeneratorCell": "templates/cells/dead", "probability": 1}]},
      {"possibleNeighbours": [{"gridGeneratorCell": "templates/cells/mixed", "probability": 1}]}]}]})");
}

class GridGeneration : public ::testing::Test {
 protected:
  GridGeneration() : world(files.Root()) {}
  void SetUp() override { WriteCells(files); }

  // Cells measure 2 x 1 x 3, different on each axis, so mixed-up axes show in the positions.
  game::GridGenerator& Grow(glm::vec3 size, const std::string& start,
                            glm::vec3 position = {0, 0, 0}) {
    const std::string json =
        "{\"name\": \"Grid\", \"position\": [" + std::to_string(position.x) + ", " +
        std::to_string(position.y) + ", " + std::to_string(position.z) +
        "], \"components\": [{\"type\": \"GridGenerator\", \"gridSize\": [" +
        std::to_string(size.x) + ", " + std::to_string(size.y) + ", " + std::to_string(size.z) +
        "], \"cellSize\": [2, 1, 3], \"startingCells\": [\"" + start + "\"]}]}";
    files.Write("templates/grid.json", json);
    // Each call writes to the same path. Without this, a second call in one test could get the
    // template cached by the first.
    world.assets->ClearCache();
    return *world.templates->Instantiate("templates/grid")->GetComponent<game::GridGenerator>();
  }
  // Names come in the order of the children, which the tests use as the order of placement.
  std::vector<std::string> CellNames(game::GridGenerator& grid) {
    std::vector<std::string> names;
    for (engine::GameObject* child : grid.Owner().Children()) names.push_back(child->Name());
    return names;
  }

  // Declared before world, whose constructor takes this folder's root: members are built in the
  // order they are declared.
  TempAssets files;
  LevelEngine world;
};

TEST_F(GridGeneration, AOneCellGridHoldsOnlyTheStartingCell) {
  auto& grid = Grow({1, 1, 1}, "templates/cells/full");
  EXPECT_EQ(CellNames(grid), (std::vector<std::string>{"Full"}));
  EXPECT_TRUE(grid.cellsToProcess.empty());
}

// Cell (0, 0, 0) lies (n - 1) / 2 cells before the middle on each axis. For 3 x 2 x 2 cells of 2 x
// 1 x 3 that is 1 x 2 = 2, 0.5 x 1 = 0.5 and 0.5 x 3 = 1.5, with x counted from the generator at
// 10.
TEST_F(GridGeneration, GrowthFillsEveryReachableCellOnceAtItsCentre) {
  auto& grid = Grow({3, 2, 2}, "templates/cells/full", {10, 0, 0});
  ASSERT_EQ(grid.CellPositionsFilled().size(), 12u);
  std::vector<glm::ivec3> filled = grid.CellPositionsFilled();
  // The count of 12 equals 3 x 2 x 2, but a cell filled twice could hide a missing one, so each
  // pair is compared as well.
  for (std::size_t i = 0; i < filled.size(); ++i)
    for (std::size_t j = i + 1; j < filled.size(); ++j) EXPECT_NE(filled[i], filled[j]);
  // Centred on the generator: cell (0, 0, 0) of a 3 x 2 x 2 grid of 2 x 1 x 3 cells.
  EXPECT_EQ(grid.CellPosition({0, 0, 0}), glm::vec3(10 - 2, -0.5f, -1.5f));
  EXPECT_EQ(grid.Owner().Children().front()->GetTransform().Position(),
            grid.CellPosition({0, 0, 0}));
  EXPECT_TRUE(world.capture.Errors().empty());
}

TEST_F(GridGeneration, EmptyListsAndZeroWeightsEndGrowthOnTheirSide) {
  auto& dead = Grow({4, 4, 4}, "templates/cells/dead");
  EXPECT_EQ(CellNames(dead), (std::vector<std::string>{"Dead"}));
  // Weights 0, 0, 5 always answer the third template (a dead cell), only towards +x.
  auto& pick = Grow({4, 4, 4}, "templates/cells/pick");
  EXPECT_EQ(CellNames(pick), (std::vector<std::string>{"Pick", "Dead"}));
  EXPECT_EQ(pick.CellPositionsFilled()[1], glm::ivec3(1, 0, 0));
}

TEST_F(GridGeneration, TheSameSeedPlacesTheSameCells) {
  auto cellsFor = [&](int seed) {
    // Seeded before each growth, because a growth uses up draws and the next would start further
    // along the sequence.
    world.engine.GetRandom().InitState(seed);
    return Grow({5, 1, 5}, "templates/cells/mixed").CellPositionsFilled();
  };
  const auto first = cellsFor(11);
  EXPECT_EQ(cellsFor(11), first);
  bool anyDifferent = false;
  // Two seeds may happen to give the same grid, so one difference among the eight seeds 12 to 19
  // is enough.
  for (int seed = 12; seed < 20; ++seed) anyDifferent = anyDifferent || cellsFor(seed) != first;
  EXPECT_TRUE(anyDifferent);
  // If growth ended at the starting cell, equal results for equal seeds would prove nothing.
  EXPECT_GT(first.size(), 1u);
}

TEST_F(GridGeneration, ACellAnswersOnlyForItsOwnDirections) {
  engine::GameObject* copy = world.templates->Instantiate("templates/cells/pick");
  auto* cell = copy->GetComponent<game::GridGeneratorCell>();
  // The template lists one direction, yet the cell holds six, so the missing ones are filled in
  // with their directions set.
  ASSERT_EQ(cell->NeighbourData().size(), 6u);
  EXPECT_EQ(cell->NeighbourData()[3].direction, glm::ivec3(0, -1, 0));
  const engine::TemplateRef* plusX = cell->GetRandomNeighbourInDirection({1, 0, 0});
  ASSERT_NE(plusX, nullptr);
  EXPECT_EQ(plusX->Path(), "templates/cells/dead");
  EXPECT_EQ(cell->GetRandomNeighbourInDirection({-1, 0, 0}), nullptr);
  // Two steps along x is not one of the six directions and gets null, the same answer as a
  // direction without neighbours.
  EXPECT_EQ(cell->GetRandomNeighbourInDirection({2, 0, 0}), nullptr);
}

}  // namespace
