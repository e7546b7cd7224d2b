/*
 * Both contact callbacks hand the touched object to Report, which filters by layer and raises
 * onWaterColliderHit on the scene's hub.
 */
#include "game/boss/water_collider.h"

#include "engine/core/engine.h"
#include "engine/physics/collision.h"
#include "game/core/game_events.h"

namespace game {

void WaterCollider::OnCollisionEnter(const engine::Collision& collision) {
  Report(collision.gameObject.Get());
}

void WaterCollider::OnTriggerEnter(engine::Collider& other) {
  Report(&other.Owner());
}

void WaterCollider::Report(const engine::GameObject* other) {
  if (!other) return;
  const int bossLayer = GetEngine().Layers().NameToLayer("Boss");
  // A negative index means no such layer, so nothing matches.
  if (bossLayer < 0 || other->layer != bossLayer) return;
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onWaterColliderHit.Invoke();
}

}  // namespace game
