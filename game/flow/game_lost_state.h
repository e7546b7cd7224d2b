#pragma once
// GameLostState: the level is lost (the character died, or fell into the
// water). On entry it puts the time scale back to 1 and, gameLostUIDelay
// seconds of scaled time later, raises onGameLostStateEnteredTimeDelayComplete
// (the screen manager shows the lost screen on it). A revive returns to the
// phase the character died in: the boss fight once it had begun, else the
// bridge once it had been entered, else the island.
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/core/scene_singleton.h"

namespace game {

class PlayerCharacter;

class GameLostState : public SceneSingleton<GameLostState> {
 public:
  bool RunnerStateEntered() const { return runnerStateEntered; }
  bool BossFightStarted() const { return bossFightStarted; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Sequence DelayLostScreen(float seconds);
  void HandleRunnerStateEntered() { runnerStateEntered = true; }
  void HandleBossFightStarted() { bossFightStarted = true; }
  void HandleCharacterRevived();

  bool runnerStateEntered = false;
  bool bossFightStarted = false;
  engine::SequenceId delay_ = 0;
  engine::Ref<PlayerCharacter> character_;
};

}  // namespace game
