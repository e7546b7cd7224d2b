#pragma once
// The float-up texts: short-lived labels in the 3D scene that the player
// character spawns above itself (a hit, coins collected, food eaten, too weak)
// and that rise by fadeDistance over fadeTime seconds of scaled time, then
// remove themselves. They stand still while the game is paused. With a
// fadeOutFraction above 0 their labels also fade to clear over that last
// share of the rise, so a run of them never piles up into a column.
//
// SetFloatUpMarkerValue is what the character's marker hook calls on a
// marker it has just made: a coin marker shows the coins, a food marker the
// food's level.
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace engine {
class TextLabel;
}

namespace game {

class FloatUpUI : public engine::Component {
 public:
  // --- Authored ---
  float fadeTime = 1.0f;         // seconds
  float fadeDistance = 1.0f;     // world units
  float fadeOutFraction = 0.0f;  // last share of fadeTime over which the labels fade; 0 none

  // --- Run time ---
  glm::vec3 startingPosition{0.0f};
  glm::vec3 targetPosition{0.0f};
  float timePassed = 0.0f;

  void Fields(engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void FadeLabels(float f);
  // Each label's authored text and outline alpha, in GetComponentsInChildren order.
  std::vector<glm::vec2> labelAlphas_;
};

// "+N" above the character when it collects coins.
class CoinCollectedFloatUpUI : public FloatUpUI {
 public:
  engine::Ref<engine::TextLabel> numberOfCoinsText;

  void SetNumberOfCoins(int coins);

  void Fields(engine::FieldVisitor& v) override;
};

// The level of the food just eaten: exactly one of three elements shows.
class FoodPickupUI : public FloatUpUI {
 public:
  engine::Ref<engine::GameObject> level1FoodUI;
  engine::Ref<engine::GameObject> level2FoodUI;
  engine::Ref<engine::GameObject> level3FoodUI;

  // 1, 2 or 3 shows only that level's element; any other value changes nothing.
  void SetHealth(int health);

  void Fields(engine::FieldVisitor& v) override;
};

// Food or a chest the character is too weak for.
class TooWeakUI : public FloatUpUI {};

// Gives a marker the value it shows: the coins of a CoinCollectedFloatUpUI,
// the food level of a FoodPickupUI; other markers show no value.
void SetFloatUpMarkerValue(engine::GameObject& marker, int value);

}  // namespace game
