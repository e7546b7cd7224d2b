#pragma once
// Stand-ins for the types of the modules above the character (offers, world
// objects), which the character only sees through its templated handlers and
// its hooks. Include only in test binaries that do not link the world module,
// whose real types have the same names.
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace game {
class Armour {};
class Weapon {
 public:
  float launchForceMultiplier = 0.0f;
};
class Obstacle : public engine::Component {
 public:
  bool instantKill = false;
};
class Food : public engine::Component {
 public:
  int health = 0;
  int requiredLevel = 1;
  bool used = false;
  int RequiredLevel() const { return requiredLevel; }
  int Eat(int characterLevel) {
    if (used || characterLevel < requiredLevel) return 0;
    used = true;
    GetEngine().Destroy(Owner());
    return health;
  }
};
class Coins : public engine::Component {
 public:
  int value = 0;
  bool collected = false;
  int Collect() {
    if (collected) return 0;
    collected = true;
    return value;
  }
};
class CoinChest : public engine::Component {};
class FoodCollider : public engine::Component {};
}  // namespace game
