/*
 * Holds the character whose level decides how a touched food is outlined, and turns the colliders
 * on its own object, not those of children, into triggers.
 */
#include "game/world/food_highlight_trigger.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/character/character.h"

namespace game {

Character* FoodHighlightTrigger::OwningCharacter() const {
  return character_.Get();
}

void FoodHighlightTrigger::SetOwningCharacter(Character* character) {
  character_.Reset(character);
}

void FoodHighlightTrigger::OnCreate() {
  for (engine::Collider* collider : Owner().GetComponents<engine::Collider>()) {
    collider->isTrigger = true;
  }
}

}  // namespace game
