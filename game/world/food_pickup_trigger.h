#pragma once
// FoodPickupTrigger: the character's mouth, a trigger volume on its visual.
// Food and coins that touch it report themselves here; the character listens
// to the two events and eats or collects (the world hooks subscribe it when
// a visual is made). Contacts before the level's first touch are ignored.
#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
}

namespace game {

class Character;
class Coins;
class Food;

class FoodPickupTrigger : public engine::Component {
 public:
  engine::EventWrapper<Food*> onFoodHit;
  engine::EventWrapper<Coins*> onCoinsHit;

  Character* OwningCharacter() const;
  void SetOwningCharacter(Character* character);
  engine::Collider* FoodPickupCollider() const;

  // Raise the events with the item, only if it exists and the owning
  // character has seen the level's first touch.
  void InvokeFoodHit(Food* food);
  void InvokeCoinsHit(Coins* coins);

  // Makes its collider a trigger.
  void OnCreate() override;

 private:
  bool FirstTouchReceived() const;

  engine::Ref<engine::Collider> foodPickupCollider_;
  engine::Ref<Character> owningCharacter_;
};

}  // namespace game
