#pragma once
// LevelData: the segment sequences of one level, laid out one after another
// by the level generator (assets/data/levels/layouts/*.json).
//
//   { "sequences": [
//       { "random": false, "levelSegments": [
//           { "levelSegment": "templates/segments/start/island_round" } ] },
//       { "random": true, "numberOfSegments": 2, "levelSegments": [
//           { "levelSegment": "templates/segments/runner/bridge_gate", "percentageChance": 10 },
//           { "levelSegment": "templates/segments/runner/bridge_coins", "percentageChance": 30 } ]
//           } ] }
//
// A fixed sequence places every element once, in order; a random one makes
// `numberOfSegments` weighted draws among its elements.
#include <string>
#include <vector>

#include "engine/assets/assets.h"

namespace game {

class LevelData {
 public:
  struct SequenceElementData {
    // The segment's template; an empty element places nothing.
    engine::TemplateRef levelSegment;
    // The element's weight in a random draw (weights need not add up to 100).
    float percentageChance = 0.0f;
    // Mirrors the sequence's flag for display; generation ignores it.
    bool random = false;

    void Fields(engine::FieldVisitor& v);
  };

  struct Sequence {
    bool random = false;
    // Draws of a random sequence; 0 or less skips the sequence.
    int numberOfSegments = 1;
    std::vector<SequenceElementData> levelSegments;

    void Fields(engine::FieldVisitor& v);
  };

  std::vector<Sequence> sequences;

  void Fields(engine::FieldVisitor& v);
  // The authoring rules as content errors: every sequence draws at least once
  // and has at least one element.
  void Validate(engine::AssetValidation& v) const;
};

}  // namespace game

namespace engine {
template <>
constexpr std::string_view AssetKindName<game::LevelData>() {
  return "level data";
}
}  // namespace engine
