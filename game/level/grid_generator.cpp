/*
 * Fills a grid with cell templates by growing outwards from one starting cell in the corner (0, 0,
 * 0). Generate takes a random waiting cell, asks it for a weighted random neighbour in each
 * direction and places the answers that fit; PlaceCell records the position and queues the new
 * cell, which feeds the same loop. Two lists carry the state: cellPositionsFilled keeps a position
 * from being used twice, and cellsToProcess holds the cells that have yet to grow. Growth ends
 * when that queue is empty or gets too long.
 */
#include "game/level/grid_generator.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/level/weighted_pick.h"

namespace game {

// Cells.

void GridGeneratorCell::NeighbourCellDatum::Fields(engine::FieldVisitor& v) {
  v("gridGeneratorCell", gridGeneratorCell);
  v("probability", probability);
}

void GridGeneratorCell::NeighbourDatum::Fields(engine::FieldVisitor& v) {
  v("possibleNeighbours", possibleNeighbours);
}

const std::array<glm::ivec3, 6>& GridGeneratorCell::Directions() {
  static const std::array<glm::ivec3, 6> kDirections = {glm::ivec3(1, 0, 0), glm::ivec3(-1, 0, 0),
                                                        glm::ivec3(0, 1, 0), glm::ivec3(0, -1, 0),
                                                        glm::ivec3(0, 0, 1), glm::ivec3(0, 0, -1)};
  return kDirections;
}

// An entry's place in the list decides its direction, which Fields does not expose: entry 2 is +y,
// entry 5 is -z. Short lists are padded with empty entries, which offer no neighbour, and longer
// ones are cut to six.
void GridGeneratorCell::ApplyNeighbourDirections() {
  const auto& directions = Directions();
  if (neighbourData.size() > directions.size()) {
    GetEngine().GetLog().Error(fmt::format(
        "GridGeneratorCell \"{}\": {} neighbour entries, only the first 6 (+x, -x, +y, -y, +z, -z) "
        "are used",
        Owner().Name(), neighbourData.size()));
  }
  neighbourData.resize(directions.size());
  for (std::size_t i = 0; i < directions.size(); ++i) neighbourData[i].direction = directions[i];
}

const engine::TemplateRef* GridGeneratorCell::GetRandomNeighbourInDirection(
    glm::ivec3 direction) const {
  engine::Random& random = GetEngine().GetRandom();
  for (const NeighbourDatum& datum : neighbourData) {
    if (datum.direction != direction || datum.possibleNeighbours.empty()) continue;
    std::vector<float> weights;
    weights.reserve(datum.possibleNeighbours.size());
    for (const auto& n : datum.possibleNeighbours) weights.push_back(n.probability);
    const int chosen = DrawWeighted(weights, random);
    // A negative index means nothing was drawn. The pointer returned on success leads into
    // neighbourData, so it holds only while that list is not changed.
    if (chosen >= 0)
      return &datum.possibleNeighbours[static_cast<std::size_t>(chosen)].gridGeneratorCell;
  }
  return nullptr;
}

void GridGeneratorCell::Fields(engine::FieldVisitor& v) {
  v("neighbourData", neighbourData);
}

// The generator.

glm::ivec3 GridGenerator::GridSize() const {
  // Rounds to the nearest whole number and lifts negatives to 0: an authored (3.6, 2.4, -1)
  // becomes (4, 2, 0), a grid in which no cell is inside.
  auto whole = [](float v) { return std::max(0, static_cast<int>(std::lround(v))); };
  return {whole(gridSize.x), whole(gridSize.y), whole(gridSize.z)};
}

// Gives the centre of a cell in a grid centred on the generator. Along an axis with 4 cells of
// size 2 and the generator at 0, cell 0 lies at 0 + 1 - 4 = -3 and cell 3 at 6 + 1 - 4 = 3. The
// generator's rotation is not applied.
glm::vec3 GridGenerator::CellPosition(glm::ivec3 cell) const {
  const glm::vec3 size(GridSize());
  return GetTransform().Position() + glm::vec3(cell) * cellSize + cellSize * 0.5f -
         cellSize * size * 0.5f;
}

bool GridGenerator::InsideGrid(glm::ivec3 cell) const {
  const glm::ivec3 size = GridSize();
  for (int axis = 0; axis < 3; ++axis)
    if (cell[axis] < 0 || cell[axis] >= size[axis]) return false;
  return true;
}

bool GridGenerator::Filled(glm::ivec3 cell) const {
  return std::find(cellPositionsFilled.begin(), cellPositionsFilled.end(), cell) !=
         cellPositionsFilled.end();
}

GridGeneratorCell* GridGenerator::PlaceCell(const engine::TemplateRef& cell, glm::ivec3 position) {
  engine::InstantiateOptions options;
  options.parent = &Owner();
  options.position = CellPosition(position);
  engine::GameObject* copy = engine::Instantiate(GetEngine(), cell.Path(), options);
  // Recorded even if the copy could not be made or has no GridGeneratorCell, so the position is
  // not tried again from another side.
  cellPositionsFilled.push_back(position);
  GridGeneratorCell* placed = copy ? copy->GetComponent<GridGeneratorCell>() : nullptr;
  if (copy && !placed)
    GetEngine().GetLog().Error(
        fmt::format("GridGenerator \"{}\": cell template \"{}\" has no GridGeneratorCell; nothing "
                    "grows from it",
                    Owner().Name(), cell.Path()));
  if (placed) cellsToProcess.push_back({position, engine::Ref<GridGeneratorCell>(placed)});
  return placed;
}

void GridGenerator::OnCreate() {
  Generate();
}

void GridGenerator::Generate() {
  engine::Random& random = GetEngine().GetRandom();
  // The first cell goes to the corner (0, 0, 0), which is outside exactly when some axis of the
  // grid is 0.
  if (startingCells.empty() || !InsideGrid(glm::ivec3(0))) {
    GetEngine().GetLog().Error(fmt::format(
        "GridGenerator \"{}\": needs at least one starting cell and a grid of at least 1 x 1 x 1",
        Owner().Name()));
    return;
  }
  const auto& start = startingCells[static_cast<std::size_t>(
      random.Range(0, static_cast<int>(startingCells.size())))];
  if (start.Empty()) {
    GetEngine().GetLog().Error(
        fmt::format("GridGenerator \"{}\": the chosen starting cell is empty", Owner().Name()));
    return;
  }
  PlaceCell(start, glm::ivec3(0));

  while (!cellsToProcess.empty()) {
    const auto picked =
        static_cast<std::size_t>(random.Range(0, static_cast<int>(cellsToProcess.size())));
    // Copied because PlaceCell appends to cellsToProcess, which may move its storage and leave a
    // reference dangling. Appending does not shift earlier entries, so picked still names this one
    // at the erase below.
    const CellToProcessData entry = cellsToProcess[picked];
    if (GridGeneratorCell* cell = entry.gridGeneratorCell.Get()) {
      // A copy: placing neighbours below may add entries to the cell's tree.
      const auto neighbours = cell->NeighbourData();
      for (const auto& datum : neighbours) {
        const engine::TemplateRef* answer = cell->GetRandomNeighbourInDirection(datum.direction);
        const glm::ivec3 target = entry.cellPosition + datum.direction;
        if (!answer || answer->Empty() || !InsideGrid(target) || Filled(target)) continue;
        PlaceCell(*answer, target);
      }
    }
    // Stops growth early when too many cells wait. Those already placed stay, but the ones still
    // queued get no neighbours of their own.
    if (cellsToProcess.size() > kMaxCellsToProcess) break;
    cellsToProcess.erase(cellsToProcess.begin() + static_cast<std::ptrdiff_t>(picked));
  }
}

void GridGenerator::Fields(engine::FieldVisitor& v) {
  v("gridSize", gridSize, engine::kRequired);
  v("cellSize", cellSize, engine::kRequired);
  v("startingCells", startingCells, engine::kRequired);
  v("debugDrawGrid", debugDrawGrid);
}

}  // namespace game
