/*
 * Passes food and coin contacts on to listeners through one shared check: both Invoke methods drop
 * a null item, then ask the owning character whether the first touch has come. Until
 * SetOwningCharacter has supplied a live character, contacts are dropped silently.
 */
#include "game/world/food_pickup_trigger.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/character/character.h"
#include "game/world/coins.h"
#include "game/world/food.h"

namespace game {

Character* FoodPickupTrigger::OwningCharacter() const {
  return owningCharacter_.Get();
}

void FoodPickupTrigger::SetOwningCharacter(Character* character) {
  owningCharacter_.Reset(character);
}

engine::Collider* FoodPickupTrigger::FoodPickupCollider() const {
  return foodPickupCollider_.Get();
}

void FoodPickupTrigger::OnCreate() {
  foodPickupCollider_.Reset(GetComponent<engine::Collider>());
  // An object without a collider is accepted here; FoodPickupCollider then returns null.
  if (engine::Collider* collider = foodPickupCollider_.Get()) collider->isTrigger = true;
}

bool FoodPickupTrigger::FirstTouchReceived() const {
  // A missing owner counts as "not touched yet", so an unowned trigger raises neither event.
  const Character* character = owningCharacter_.Get();
  return character && character->FirstTouchReceived();
}

void FoodPickupTrigger::InvokeFoodHit(Food* food) {
  if (food && FirstTouchReceived()) onFoodHit.Invoke(food);
}

void FoodPickupTrigger::InvokeCoinsHit(Coins* coins) {
  if (coins && FirstTouchReceived()) onCoinsHit.Invoke(coins);
}

}  // namespace game
