#pragma once
// GameRunnerState: the bridge phase and the run-up to the boss. When enabled
// it turns the island steering (PlayerCharacter) off and the bridge runner
// (the player's PlayerRunner) on. When the runner reports the end of the
// runner path it moves the player, over the time the run speed gives, from
// where it stands to its place in front of the boss, turning it to the
// arena's player pose; in the frame it arrives it enables the boss fight
// state and raises onRunnerStateExited.
//
// Until a level has a boss fight state, arriving ends the run there: no
// phase is enabled any more and BossFightPositionReached() tells so.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"
#include "game/core/scene_singleton.h"

namespace game {

class PlayerCharacter;

class GameRunnerState : public SceneSingleton<GameRunnerState> {
 public:
  bool IsRunningToBossFightPosition() const { return isRunningToBossFightPosition; }
  glm::vec3 BossFightPosition() const { return bossFightPosition; }
  float TimeToRunToBossFightPosition() const { return timeToRunToBossFightPosition; }
  // The run to the boss has ended (whether or not a fight followed).
  bool BossFightPositionReached() const { return bossFightPositionReached_; }

  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;

  // Enables the scene's boss fight state; false when the scene has none.
  static bool EnableBossFightState(engine::Engine& engine);

 private:
  void HandlePlayerExitedRunnerSegment();
  void HandleCharacterDied();
  void StartRunToBossFightPosition();
  void SetRunnerEnabled(bool enabled);
  engine::Transform* PlayerRoot() const;

  bool isRunningToBossFightPosition = false;
  glm::vec3 startPosition{0.0f};
  glm::quat startRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 bossFightPosition{0.0f};
  glm::quat bossFightRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  float timeToRunToBossFightPosition = 0.0f;
  float runToBossFightPositionTimePassed = 0.0f;
  bool bossFightPositionReached_ = false;
  engine::Ref<PlayerCharacter> character_;
};

}  // namespace game
