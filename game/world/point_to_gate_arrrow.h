#pragma once
// PointToGateArrrow: an arrow over the island that points at the island's
// exit once the player character's health is full. It hides itself on
// creation (unless the player is at full health already: the start segment
// shows the arrow's object then, and the arrow is first made at that
// moment), shows at full health, turns towards the exit each frame while
// shown, and hides for good when the character enters the bridge.
#include "engine/core/component.h"
#include "game/world/world_support.h"

namespace game {

class Character;

class PointToGateArrrow : public engine::Component {
 public:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  bool SubscribeToPlayer();
  void HandleLevelGenerationComplete();
  void HandleCharacterHealthUpdated(Character* character);
  void HandleCharacterEnteredRunnerSegment();

  PlayerCharacterRef player_;
};

}  // namespace game
