#pragma once
// FoodMagnetComponent: added to a food by the food magnet bonus, which sets
// the speed and range and then calls ManualAwake. While enabled it pulls
// the food towards the player each physics step, as long as the food is
// inside the character's highlight volume (the range is stored but the
// volume alone decides). It is enabled once the player can eat the food.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/world/world_support.h"

namespace game {

class Food;

class FoodMagnetComponent : public engine::Component {
 public:
  // The fraction of the remaining distance covered each physics step.
  float MagnetSpeed() const { return magnetSpeed_; }
  void SetMagnetSpeed(float speed) { magnetSpeed_ = speed; }
  // Stores the square of `range`.
  void SetMagnetRange(float range) { magnetRangeSquared_ = range * range; }
  float MagnetRangeSquared() const { return magnetRangeSquared_; }
  Food* GetFood() const { return food_.Get(); }

  void ManualAwake();
  void OnFixedUpdate() override;

 private:
  void HandleMainMenuFirstTouchReceived();
  void HandleCharacterLeveledUp(int level);
  bool CanEat(int level) const;

  float magnetSpeed_ = 0.0f;
  float magnetRangeSquared_ = 0.0f;
  engine::Ref<Food> food_;
  PlayerCharacterRef player_;
};

}  // namespace game
