#pragma once
// TickingCounter: a number shown on screen that climbs to its target over a
// while rather than jump; a drop is shown at once.
//
// PlayerCoinsText: the player's coin total in a text label (the shops' coin
// pills), following onPlayerCoinsUpdated with a TickingCounter that runs on
// unscaled time, so it counts on while the game is slowed or paused.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace game {

struct TickingCounter {
  int shown = 0;
  int target = 0;

  // Jumps to `value` at once.
  void Set(int value);
  // Moves the shown value towards the target along a straight climb that
  // reaches it `tickTime` seconds after the target last changed, at least
  // one step a frame; true when the shown value changed.
  bool Advance(float deltaTime, float tickTime);

 private:
  int climbFrom_ = 0;
  int climbTarget_ = 0;
  float elapsed_ = 0.0f;
};

class PlayerCoinsText : public engine::Component {
 public:
  engine::Ref<engine::Text> coinsText;
  float tickTime = 0.6f;  // seconds for the counter to climb to a new value

  const TickingCounter& Coins() const { return coins_; }

  void Fields(engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void HandlePlayerCoinsUpdated();
  void Show();

  TickingCounter coins_;
};

}  // namespace game
