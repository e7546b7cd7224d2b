/*
 * Carries the player over the bridge and then up to the boss. Enabling the state swaps the
 * character's steering for the bridge runner. The runner's exit event switches the runner off and
 * fixes a start pose, a target pose and a duration, and OnUpdate moves the player between the
 * poses. On arrival the state disables itself and enables the boss fight; a death on the way
 * enables the lost state instead.
 */
#include "game/flow/game_runner_state.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/flow/flow_hooks.h"
#include "game/flow/game_lost_state.h"
#include "game/flow/level_manager.h"
#include "game/flow/player.h"
#include "game/level/end_segment.h"
#include "game/level/level_generator.h"

namespace game {

void GameRunnerState::OnCreate() {
  SetEnabled(false);
  // Added while the state is still disabled, so it does not depend on OnEnable, which may run
  // again after a revive.
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onPlayerExitedRunnerSegment.AddListener(this,
                                                 &GameRunnerState::HandlePlayerExitedRunnerSegment);
}

void GameRunnerState::OnEnable() {
  if (!character_) character_.Reset(FindPlayerCharacter());
  PlayerCharacter* character = character_.Get();
  if (character) character->SetEnabled(false);
  // After a revive during the run-up the run moves the player, not the runner.
  if (!isRunningToBossFightPosition && !bossFightPositionReached_) SetRunnerEnabled(true);
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onRunnerStateEntered.Invoke();
  if (character &&
      !character->onCharacterDied.HasListener(this, &GameRunnerState::HandleCharacterDied))
    character->onCharacterDied.AddListener(this, &GameRunnerState::HandleCharacterDied);
}

// The run-up's poses and elapsed time are left alone, so after a revive the run goes on from where
// it stopped. OnEnable adds the listener again.
void GameRunnerState::HandleCharacterDied() {
  if (PlayerCharacter* character = character_.Get())
    character->onCharacterDied.RemoveListener(this, &GameRunnerState::HandleCharacterDied);
  SetEnabled(false);
  if (GameLostState* lost = GameLostState::SceneInstance()) lost->SetEnabled(true);
}

void GameRunnerState::HandlePlayerExitedRunnerSegment() {
  // The exit is handled once: a second report would start the run-up again from wherever the
  // player is by then.
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onPlayerExitedRunnerSegment.RemoveListener(
        this, &GameRunnerState::HandlePlayerExitedRunnerSegment);
  SetRunnerEnabled(false);
  isRunningToBossFightPosition = true;
  StartRunToBossFightPosition();
}

void GameRunnerState::StartRunToBossFightPosition() {
  engine::Log& log = GetEngine().GetLog();
  engine::Transform* root = PlayerRoot();
  if (root) {
    startPosition = root->Position();
    startRotation = root->Rotation();
  }
  // The target defaults to the start. Without a boss pose the distance is then 0, the duration is
  // 0 and the run ends in its first update.
  bossFightPosition = startPosition;
  bossFightRotation_ = startRotation;
  EndSegment* arena = EndSegment::SceneInstance();
  engine::Transform* boss = arena ? arena->BossFightBossTransform() : nullptr;
  if (boss) {
    float halfWidth = 0.0f;
    if (PlayerCharacter* character = character_.Get())
      if (engine::GameObject* model = character->CurrentCharacterRenderer())
        halfWidth = 0.5f * model->GetTransform().LossyScale().x;
    const GameSettings* settings = CurrentGameSettings();
    const float spacing = settings ? settings->PlayerSpacingBehindBoss() : 0.0f;
    // The player stands on the side the boss faces, 1 unit above its pose. With the boss at (0, 0,
    // 50) facing (0, 0, -1), a half width of 0.5 and a spacing of 2, the target is (0, 1, 47.5).
    bossFightPosition =
        boss->Position() + glm::vec3(0.0f, 1.0f, 0.0f) + boss->Forward() * (halfWidth + spacing);
  } else {
    log.Error(
        "GameRunnerState: the level has no boss fight pose; the fight starts where the "
        "player stands");
  }
  // Looked up apart from the boss pose, so an arena with only a player pose still turns the
  // player.
  if (engine::Transform* pose = arena ? arena->BossFightPlayerTransform() : nullptr)
    bossFightRotation_ = pose->Rotation();

  const GameSettings* settings = CurrentGameSettings();
  const float speed = settings ? settings->RunnerSectionPlayerRunSpeed() : 0.0f;
  const float distance = glm::distance(startPosition, bossFightPosition);
  if (speed > 0.0f) {
    // A distance of 20 at speed 8 takes 2.5 seconds.
    timeToRunToBossFightPosition = distance / speed;
  } else {
    // No speed to run with: the player is put in place at once.
    if (distance > 0.0f)
      log.Error(
          "GameRunnerState: runnerSectionPlayerRunSpeed is not above 0; the player is "
          "placed before the boss at once");
    timeToRunToBossFightPosition = 0.0f;
  }
  runToBossFightPositionTimePassed = 0.0f;
}

void GameRunnerState::OnUpdate() {
  if (!isRunningToBossFightPosition) return;
  // A run of no length (or no time) ends on the target in its first frame.
  const float t =
      timeToRunToBossFightPosition > 0.0f
          ? std::clamp(runToBossFightPositionTimePassed / timeToRunToBossFightPosition, 0.0f, 1.0f)
          : 1.0f;
  if (engine::Transform* root = PlayerRoot()) {
    root->SetPosition(glm::mix(startPosition, bossFightPosition, t));
    root->SetRotation(glm::slerp(startRotation, bossFightRotation_, t));
  }
  if (timeToRunToBossFightPosition <= runToBossFightPositionTimePassed) {
    // Both flags matter to a later OnEnable: with the position reached, it leaves the bridge
    // runner off.
    isRunningToBossFightPosition = false;
    bossFightPositionReached_ = true;
    // This phase goes off before the fight comes on, and the exit event follows last, so its
    // listeners find the fight state already enabled. The event is raised even when there is no
    // fight state.
    SetEnabled(false);
    if (!EnableBossFightState(GetEngine()))
      GetEngine().GetLog().Warning(
          "GameRunnerState: the level has no BossFightState; the level's run ends at the arena");
    if (GameEvents* hub = GameEvents::SceneInstance()) hub->onRunnerStateExited.Invoke();
    return;
  }
  // Added after the move, so the first frame still shows the start pose. With a duration of 0.5
  // and frames of 0.2, t runs 0, 0.4, 0.8 and then, clamped from 1.2, exactly 1.
  runToBossFightPositionTimePassed += GetEngine().GetTime().deltaTime;
}

bool GameRunnerState::EnableBossFightState(engine::Engine& engine) {
  // The lookup also finds disabled components, which it must, as the fight state is to be enabled
  // here.
  engine::Component* fight = FindSceneComponentNamed(engine, kBossFightStateTypeName);
  if (!fight) return false;
  fight->SetEnabled(true);
  return true;
}

void GameRunnerState::SetRunnerEnabled(bool enabled) {
  PlayerCharacter* character = character_.Get();
  if (!character) return;
  if (engine::Component* runner = FindComponentNamed(character->Owner(), kPlayerRunnerTypeName))
    runner->SetEnabled(enabled);
}

engine::Transform* GameRunnerState::PlayerRoot() const {
  // The Player object is preferred as the one to move; the character itself is moved only when
  // there is none.
  if (Player* player = Player::SceneInstance()) return &player->GetTransform();
  if (PlayerCharacter* character = character_.Get()) return &character->GetTransform();
  return nullptr;
}

}  // namespace game
