#pragma once
// ScreenCounterTexts: the level number, the player's coin total and the coins
// picked up in this level on the in-game screen. The level is read when the
// screen starts; the total follows onPlayerCoinsUpdated and the level's coins
// onPlayerLevelCoinsUpdated ("+N", its pill shown once a coin is picked up).
//
// The coin counters tick up towards their value rather than jump: each
// climbs to a new value within tickTime seconds of unscaled time, so they
// count on while the game is slowed or paused. A drop is shown at once.
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace game {

// A number shown on screen that climbs to its target over a while.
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

class ScreenCounterTexts : public engine::Component {
 public:
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::Text> coinsText;
  std::string levelPrefix = "LEVEL ";
  // Optional: the text key of the prefix, in the player's language (the
  // authored prefix stands in without a LocalizationManager).
  std::string levelPrefixKey;
  // Optional: the "+N" of this level's coins and the element that holds it.
  engine::Ref<engine::Text> levelCoinsText;
  engine::Ref<engine::GameObject> levelCoinsUI;
  float tickTime = 0.6f;  // seconds for a counter to climb to a new value

  const TickingCounter& Coins() const { return coins_; }
  const TickingCounter& LevelCoins() const { return levelCoins_; }

  void Fields(engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void HandlePlayerCoinsUpdated();
  void HandlePlayerLevelCoinsUpdated();
  void ShowLevel();
  void ShowCoins();
  void ShowLevelCoins();

  TickingCounter coins_;
  TickingCounter levelCoins_;
};

}  // namespace game
