#pragma once
// Coins: a coin pickup on the island, the bridge or an end-of-level target.
// The character's mouth collects it; the flying boss collects it for the
// player. On creation its collider becomes a trigger and its object goes
// onto the "Coins" layer.
#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/core/object.h"
#include "engine/render/render_components.h"

namespace engine {
class Collider;
}

namespace game {

class Coins : public engine::Component {
 public:
  engine::EventWrapper<> onCoinsHit;  // raised when the coins are collected

  // --- Authored ---
  int numberOfCoins = 1;
  engine::Ref<engine::TextLabel> numberOfCoinsText;  // optional; shows the value

  void Fields(engine::FieldVisitor& v) override;

  int NumberOfCoins() const { return numberOfCoins; }
  void SetNumberOfCoins(int coins) { numberOfCoins = coins; }
  bool Used() const { return used_; }
  bool IsInFoodHighlightTrigger() const { return isInFoodHighlightTrigger_; }
  // Set by the arena for coins on its targets; the coin sound depends on it.
  bool IsOnEndLevelTarget() const { return isOnEndLevelTarget_; }
  void SetIsOnEndLevelTarget(bool onTarget) { isOnEndLevelTarget_ = onTarget; }
  engine::Collider* CoinsCollider() const { return coinsCollider_.Get(); }

  // Collects the coins once: their value, then 0. Plays the settings' coin
  // effect, raises onCoinsHit, destroys the object (it goes at the end of
  // the frame) and raises the hub's onCoinsCollected.
  int Collect();

  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  engine::Ref<engine::Collider> coinsCollider_;
  bool used_ = false;
  bool isInFoodHighlightTrigger_ = false;
  bool isOnEndLevelTarget_ = false;
};

}  // namespace game
