#pragma once
// GameState: the island phase, from the first touch until the character
// crosses the island's exit (to the bridge state), dies, or falls into the
// water (to the lost state). While it runs the Player marker is enabled; each
// frame it compares the player's root with the water plane's height, so a
// fall loses the level in the frame it happens.
//
// It only hands over to the bridge while it is itself enabled: the exit is
// reported every frame the character stands beyond it, also after a death.
#include "engine/core/object.h"
#include "game/core/scene_singleton.h"

namespace game {

class PlayerCharacter;

class GameState : public SceneSingleton<GameState> {
 public:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  void HandleCharacterEnteredRunnerSegment();
  void HandleCharacterDied();
  void HandOverTo(engine::Component* next);

  engine::Ref<PlayerCharacter> character_;
};

}  // namespace game
