#pragma once
// Missile: a projectile that rolls back along the runner path from its far
// end towards the player, keeping its sideways offset from the path's centre
// line and its own height. It is removed when it reaches the path's boss-ball
// destroy point, when it hits the player during the bridge phase (raising
// onBossBallHitPlayer) and when the boss fight starts. A missile itself
// changes no health; a template that also carries an Obstacle does, and
// must list the Obstacle first: the hit destroys the object, and components
// after the Missile no longer hear that contact.
#include "engine/core/component.h"

namespace engine {
struct Collision;
}

namespace game {

class Missile : public engine::Component {
 public:
  double CurrentSplinePercent() const { return currentSplinePercent_; }
  float SpineHorizontalOffset() const { return spineHorizontalOffset_; }
  bool Used() const { return used_; }

  void OnCreate() override;
  void OnStart() override;
  void OnFixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void HandleBossFightStarted();

  double currentSplinePercent_ = 1.0;
  float spineHorizontalOffset_ = 0.0f;
  bool used_ = false;
  bool onPath_ = false;
};

}  // namespace game
