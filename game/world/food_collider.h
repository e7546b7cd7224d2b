#pragma once
// FoodCollider: put on the object of each collider of a food when the food is
// created; it passes that object's trigger contacts on to the food.
#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"

namespace game {

class Character;
class Food;

class FoodCollider : public engine::Component {
 public:
  // The other collider of a trigger contact of this object.
  engine::EventWrapper<engine::Collider*> onTriggerEntered;
  engine::EventWrapper<engine::Collider*> onTriggerExited;

  // The food this collider belongs to (set by the food).
  Food* OwningFood() const;
  void SetOwningFood(Food* food);

  // A character bumping into the solid food with several of its colliders in
  // one physics step is one bump: true for the first contact of `character`
  // in the step at `fixedTime`, false for the others.
  bool TakeTooWeakContact(const Character& character, double fixedTime);

  void OnTriggerEnter(engine::Collider& other) override { onTriggerEntered.Invoke(&other); }
  void OnTriggerExit(engine::Collider& other) override { onTriggerExited.Invoke(&other); }

 private:
  engine::Ref<Food> food_;
  const Character* lastTooWeakCharacter_ = nullptr;
  double lastTooWeakTime_ = -1.0;
};

}  // namespace game
