#pragma once
// Civilian: a figure walking along a path on the island that starts to run
// away once the player character grows past level 2. It drives the path
// follower on its object (uniform speed, path units per second).
#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/spline/spline_follower.h"
#include "game/world/world_support.h"

namespace game {

class Civilian : public engine::Component {
 public:
  float walkSpeed = 1.0f;
  float runSpeed = 3.0f;
  engine::Ref<engine::Animator> animator;

  void Fields(engine::FieldVisitor& v) override;

  engine::SplineFollower* Follower() const { return follower_.Get(); }
  bool Running() const { return running_; }

  void OnCreate() override;
  void OnStart() override;

 private:
  void HandleCharacterLeveledUp(int level);

  engine::Ref<engine::SplineFollower> follower_;
  PlayerCharacterRef player_;
  bool running_ = false;
};

}  // namespace game
