#pragma once
// Gate: a level gate, closed until a character reaches the settings'
// requiredLevelForGateOpen by a level rise to exactly that level. Then the
// door's object goes, the gate plays "Open" and its loose bricks fall free;
// the gate stays open for the rest of the level. A weaker character bouncing
// off the door (DoorCollider) makes every gate wobble while it touches.
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/physics/rigidbody.h"

namespace engine {
struct Collision;
}

namespace game {

class Character;
class DoorCollider;

class Gate : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::Animator> animator;
  engine::Ref<DoorCollider> doorCollider;
  engine::Ref<engine::GameObject> bricksParent;  // optional: its children are loose bricks

  void Fields(engine::FieldVisitor& v) override;

  // The bricks' bodies, found on creation.
  const std::vector<engine::Ref<engine::Rigidbody>>& BrickRigidbodies() const {
    return brickRigidbodies_;
  }
  bool IsOpen() const { return open_; }

  void OnCreate() override;
  void OnStart() override;

 private:
  void SubscribeToCharacters();
  void HandleCharacterLeveledUp(int newLevel);
  void HandleLowLevelCharacterCollisionEnter(const engine::Collision& collision);
  void HandleLowLevelCharacterCollisionExit(const engine::Collision& collision);
  void Open();

  std::vector<engine::Ref<engine::Rigidbody>> brickRigidbodies_;
  std::vector<engine::Ref<Character>> characters_;
  bool open_ = false;
};

}  // namespace game
