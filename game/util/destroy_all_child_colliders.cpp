/*
 * Strips the colliders from a whole object tree, inactive children included, so that activating
 * one later adds no obstacle.
 */
#include "game/util/destroy_all_child_colliders.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"

namespace game {

void DestroyAllChildColliders::OnCreate() {
  for (engine::Collider* collider :
       Owner().GetComponentsInChildren<engine::Collider>(/*includeInactive=*/true)) {
    GetEngine().Destroy(*collider);
  }
}

}  // namespace game
