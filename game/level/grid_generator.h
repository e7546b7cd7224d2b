#pragma once
// GridGenerator: fills a box of cells with copies of cell templates, growing
// out from the corner cell (0, 0, 0). Each placed cell (GridGeneratorCell)
// names, per direction, which cells may sit next to it and with which
// weights; the generator keeps placing random allowed neighbours into free
// cells until nothing more can be added, or more than 1000 placed cells wait
// to be processed. It works once, when its object is created; inside a
// segment that is during level generation, so a level's grid is the same
// every time.
//
// The grid is centred on the generator: cell (x, y, z) has its centre at
// position + (x, y, z) * cellSize + cellSize / 2 - cellSize * gridSize / 2.
#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class GridGeneratorCell : public engine::Component {
 public:
  struct NeighbourCellDatum {
    engine::TemplateRef gridGeneratorCell;  // may be empty: nothing grows there
    float probability = 0.0f;               // a weight
    void Fields(engine::FieldVisitor& v);
  };
  struct NeighbourDatum {
    glm::ivec3 direction{0};  // set by ApplyNeighbourDirections, not authored
    std::vector<NeighbourCellDatum> possibleNeighbours;
    void Fields(engine::FieldVisitor& v);
  };

  // The six directions, in the order of the entries: +x, -x, +y, -y, +z, -z.
  static const std::array<glm::ivec3, 6>& Directions();

  // Gives the cell exactly six entries (missing ones empty, extra ones
  // dropped with an error) with the directions in their order.
  void ApplyNeighbourDirections();
  const std::vector<NeighbourDatum>& NeighbourData() const { return neighbourData; }

  // A weighted random neighbour template in this direction, or nullptr. The
  // answer may be an empty template (the weights chose "nothing").
  const engine::TemplateRef* GetRandomNeighbourInDirection(glm::ivec3 direction) const;

  void OnCreate() override { ApplyNeighbourDirections(); }
  void Fields(engine::FieldVisitor& v) override;

  std::vector<NeighbourDatum> neighbourData;
};

class GridGenerator : public engine::Component {
 public:
  struct CellToProcessData {
    glm::ivec3 cellPosition{0};
    engine::Ref<GridGeneratorCell> gridGeneratorCell;
  };

  static constexpr std::size_t kMaxCellsToProcess = 1000;

  // The world centre of a cell.
  glm::vec3 CellPosition(glm::ivec3 cell) const;
  glm::ivec3 GridSize() const;
  const std::vector<glm::ivec3>& CellPositionsFilled() const { return cellPositionsFilled; }

  void OnCreate() override;
  void Fields(engine::FieldVisitor& v) override;

  glm::vec3 gridSize{1.0f};  // cells along x, y and z (whole numbers)
  glm::vec3 cellSize{1.0f};
  std::vector<engine::TemplateRef> startingCells;
  bool debugDrawGrid = true;  // editor only

  std::vector<CellToProcessData> cellsToProcess;
  std::vector<glm::ivec3> cellPositionsFilled;

 private:
  void Generate();
  GridGeneratorCell* PlaceCell(const engine::TemplateRef& cell, glm::ivec3 position);
  bool InsideGrid(glm::ivec3 cell) const;
  bool Filled(glm::ivec3 cell) const;
};

}  // namespace game
