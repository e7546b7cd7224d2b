/*
 * Passes one activation on to a list of targets, each of which decides what interacting means; the
 * light switch is one such target.
 */
#include "game/util/interactable.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"

namespace game {

void LightToggle::OnCreate() {
  lightToToggle_.Reset(GetComponent<engine::Light>());
}

void LightToggle::Interact() {
  // The state is read from the light itself, so a change made elsewhere is respected; without a
  // light nothing happens.
  if (engine::Light* light = lightToToggle_.Get()) light->SetEnabled(!light->Enabled());
}

void InteractableTrigger::Activate() {
  // A copy: an interaction may change the list.
  const std::vector<engine::Ref<Interactable>> targets = interactables;
  for (const auto& target : targets) {
    if (Interactable* interactable = target.Get()) interactable->Interact();
  }
}

void InteractableTrigger::Fields(engine::FieldVisitor& v) {
  v("interactables", interactables);
}

void InteractableTrigger::OnCreate() {
  for (engine::Collider* collider : Owner().GetComponents<engine::Collider>()) {
    collider->isTrigger = true;
  }
}

}  // namespace game
