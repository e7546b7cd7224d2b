/*
 * Turns physics enter and exit callbacks into two events by counting the marked colliders inside
 * the zone. Creation prepares the colliders and bodies; after that only the counter carries state
 * between callbacks.
 */
#include "game/util/trigger_events.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace game {

namespace {
// The marker must sit on the collider's own object; one on a parent is not found.
bool IsActivator(const engine::Collider& collider) {
  return collider.Owner().GetComponent<TriggerEventActivator>() != nullptr;
}
}  // namespace

void TriggerEvents::OnCreate() {
  for (engine::Collider* collider :
       Owner().GetComponentsInChildren<engine::Collider>(/*includeInactive=*/true)) {
    collider->isTrigger = true;
  }
  for (engine::Rigidbody* body :
       Owner().GetComponentsInChildren<engine::Rigidbody>(/*includeInactive=*/true)) {
    body->constraints = engine::RigidbodyConstraints::FreezeAll();
  }
}

void TriggerEvents::OnTriggerEnter(engine::Collider& other) {
  if (!IsActivator(other)) return;
  // With two activators the count goes 1, 2, 1, 0: enter is raised at the first step and exit at
  // the last.
  if (++numberOfTriggerActivatorsIntersecting_ == 1) onActivatorEnter.Invoke();
}

void TriggerEvents::OnTriggerExit(engine::Collider& other) {
  // An exit without its enter (a zone made around an activator) cannot go below 0.
  if (!IsActivator(other) || numberOfTriggerActivatorsIntersecting_ == 0) return;
  if (--numberOfTriggerActivatorsIntersecting_ == 0) onActivatorExit.Invoke();
}

}  // namespace game
