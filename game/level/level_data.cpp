/*
 * Binds the records of a layout to their JSON keys and checks each sequence for rules that the
 * field bindings do not cover.
 */
#include "game/level/level_data.h"

#include <fmt/format.h>

namespace game {

void LevelData::SequenceElementData::Fields(engine::FieldVisitor& v) {
  v("levelSegment", levelSegment);
  v("percentageChance", percentageChance);
  v("random", random);
}

void LevelData::Sequence::Fields(engine::FieldVisitor& v) {
  v("random", random);
  // Each segment is built; a long level has a few dozen.
  v("numberOfSegments", numberOfSegments, engine::IntRange(0, 500));
  v("levelSegments", levelSegments, engine::kRequired);
}

void LevelData::Fields(engine::FieldVisitor& v) {
  v("sequences", sequences, engine::kRequired);
}

void LevelData::Validate(engine::AssetValidation& v) const {
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    const Sequence& sequence = sequences[i];
    // The default of 1 lets a fixed sequence leave the field out. A written 0 lies within the
    // range given in Fields and is reported here.
    if (sequence.numberOfSegments < 1)
      v.Error(fmt::format("sequences[{}].numberOfSegments", i), "must be at least 1");
    if (sequence.levelSegments.empty())
      v.Error(fmt::format("sequences[{}].levelSegments", i), "needs at least one element");
  }
}

}  // namespace game
