/*
 * Stores the food that owns this collider, and remembers the last character and step time so that
 * repeated contacts in one step are dropped.
 */
#include "game/world/food_collider.h"

#include "game/world/food.h"

namespace game {

Food* FoodCollider::OwningFood() const {
  return food_.Get();
}

void FoodCollider::SetOwningFood(Food* food) {
  food_.Reset(food);
}

bool FoodCollider::TakeTooWeakContact(const Character& character, double fixedTime) {
  if (lastTooWeakCharacter_ == &character && lastTooWeakTime_ == fixedTime) return false;
  lastTooWeakCharacter_ = &character;
  lastTooWeakTime_ = fixedTime;
  return true;
}

}  // namespace game
