#pragma once
// RunnerSectionCharacterCollider: the solid collider inside a character's
// visual that the bridge's obstacles and balls know the player by. It stays
// off on the island and comes on when the bridge phase starts.
//
// A visual made while the bridge phase runs (a level-up on the bridge) has
// its collider on from the start, so a monster that evolves on the bridge is
// still recognised by it.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
}

namespace game {

class RunnerSectionCharacterCollider : public engine::Component {
 public:
  // The collider on this object; when empty, the first one found on it.
  engine::Ref<engine::Collider> characterCollider;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;

  engine::Collider* CharacterCollider() const { return characterCollider.Get(); }

 private:
  void HandleRunnerStateEntered();
  bool RunnerStateRunning() const;
};

}  // namespace game
