#pragma once
// BossWaterFloating: keeps the landed boss at the water's surface. The boss
// adds it to its own object when it lands; each physics step it works on the
// boss's ragdoll bodies:
//   1. until the ragdoll root first moves up, bodies faster than
//      1.5 x maxUpwardSpeed are slowed a fifth of the way to that speed;
//   2. below the level's water plane every body is pushed up by
//      upwardPushForce (a continuous force); above it, upward speeds are cut
//      to maxUpwardSpeed;
//   3. once the root moves up, the slowing of step 1 stops for good.
// Without a water plane (or a boss) it only caps the upward speed.
#include "engine/core/component.h"

namespace game {

class BossWaterFloating : public engine::Component {
 public:
  float upwardPushForce = 30.0f;  // newtons, per body
  float maxUpwardSpeed = 5.0f;    // metres per second
  bool HasGoneUp() const { return hasGoneUp; }

  void Fields(engine::FieldVisitor& v) override;
  void OnFixedUpdate() override;

 private:
  bool hasGoneUp = false;
};

}  // namespace game
