#pragma once
// WaterCollider: the water surface's contact detector. Put it beside a
// collider (solid or trigger) that covers the water where the boss can come
// down; any contact of a collider whose object is on the layer "Boss" raises
// onWaterColliderHit (the boss then counts as landed in its next frame).
// Every other contact is ignored.
#include "engine/core/component.h"

namespace game {

class WaterCollider : public engine::Component {
 public:
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void Report(const engine::GameObject* other);
};

}  // namespace game
