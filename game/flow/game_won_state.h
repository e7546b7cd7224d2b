#pragma once
// GameWonState: the level is won (the boss fight state enables it). On entry
// it raises onGameWonStateEntered, then multiplies the coins the player
// collected in this level by the score block under the landed boss.
#include "game/core/scene_singleton.h"

namespace game {

class GameWonState : public SceneSingleton<GameWonState> {
 public:
  void OnCreate() override;
  void OnEnable() override;
};

}  // namespace game
