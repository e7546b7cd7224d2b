#pragma once
// RandomDestroy: on creation, destroys its whole object with the authored
// chance, then removes itself (whether or not the object went). The draw is
// uniform in [0, 100) from the engine's random source: 0 percent never
// destroys, 100 percent always does.
#include "engine/base/random.h"
#include "engine/core/component.h"

namespace game {

class RandomDestroy : public engine::Component {
 public:
  float percentageChanceToDestroy = 0.0f;  // percent

  // One draw in [0, 100), as the component makes it.
  static double DrawPercent(engine::Random& random);

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
};

}  // namespace game
