#include "game/util/random_destroy.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace game {

double RandomDestroy::DrawPercent(engine::Random& random) {
  // A 32-bit draw scaled in double precision stays below 100 (a float could
  // round the top draws up to 100 itself).
  return static_cast<double>(random.NextUInt()) * (100.0 / 4294967296.0);
}

void RandomDestroy::Fields(engine::FieldVisitor& v) {
  v("percentageChanceToDestroy", percentageChanceToDestroy);
}

void RandomDestroy::OnCreate() {
  engine::Engine& engine = GetEngine();
  if (DrawPercent(engine.GetRandom()) < static_cast<double>(percentageChanceToDestroy)) {
    engine.Destroy(Owner());  // takes this component with it
    return;
  }
  engine.Destroy(*this);
}

}  // namespace game
