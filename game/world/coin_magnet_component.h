#pragma once
// CoinMagnetComponent: added to a coin pickup by the magnet bonus, which sets
// the speed and range and then calls ManualAwake. From the level's first
// touch it pulls the coins towards the player each physics step while they
// are inside the character's highlight volume (the range is stored but the
// volume alone decides).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/world/world_support.h"

namespace game {

class Coins;

class CoinMagnetComponent : public engine::Component {
 public:
  float MagnetSpeed() const { return magnetSpeed_; }
  void SetMagnetSpeed(float speed) { magnetSpeed_ = speed; }
  void SetMagnetRange(float range) { magnetRangeSquared_ = range * range; }
  float MagnetRangeSquared() const { return magnetRangeSquared_; }
  Coins* GetCoins() const { return coins_.Get(); }

  void ManualAwake();
  // Disabled until the first touch.
  void OnCreate() override { SetEnabled(false); }
  void OnFixedUpdate() override;

 private:
  void HandleMainMenuFirstTouchReceived() { SetEnabled(true); }

  float magnetSpeed_ = 0.0f;
  float magnetRangeSquared_ = 0.0f;
  engine::Ref<Coins> coins_;
  PlayerCharacterRef player_;
};

}  // namespace game
