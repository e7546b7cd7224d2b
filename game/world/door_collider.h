#pragma once
// DoorCollider: on a gate's solid door. A character of level 2 or below
// bumping into it raises onLowLevelCharacterCollisionEnter (the player is
// knocked back, the gates wobble, a sound plays), and the end of that
// contact raises onLowLevelCharacterCollisionExit.
#include "engine/core/component.h"

namespace engine {
struct Collision;
}

namespace game {

class DoorCollider : public engine::Component {
 public:
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;

 private:
  static bool IsLowLevelCharacter(const engine::Collision& collision);
};

}  // namespace game
