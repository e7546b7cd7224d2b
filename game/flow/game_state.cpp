/*
 * Runs the island phase and decides what follows it. Enabling the state announces the phase and
 * switches the Player component on; disabling it switches that off again. It ends in one of three
 * ways: entering the runner segment leads to the bridge, while dying or sinking below the water
 * leads to the lost state.
 */
#include "game/flow/game_state.h"

#include "game/character/player_character.h"
#include "game/core/game_events.h"
#include "game/flow/game_lost_state.h"
#include "game/flow/game_runner_state.h"
#include "game/flow/level_manager.h"
#include "game/flow/player.h"
#include "game/level/level_generator.h"

namespace game {

void GameState::OnCreate() {
  SetEnabled(false);
  if (Player* player = Player::SceneInstance()) player->SetEnabled(false);
  character_.Reset(FindPlayerCharacter());
  if (PlayerCharacter* character = character_.Get())
    character->onCharacterEnteredRunnerSegment.AddListener(
        this, &GameState::HandleCharacterEnteredRunnerSegment);
}

void GameState::OnEnable() {
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onGameStateEntered.Invoke();
  if (Player* player = Player::SceneInstance()) player->SetEnabled(true);
  if (!character_) character_.Reset(FindPlayerCharacter());
  if (PlayerCharacter* character = character_.Get()) {
    // A revive enables the state again; one death listener is enough.
    if (!character->onCharacterDied.HasListener(this, &GameState::HandleCharacterDied))
      character->onCharacterDied.AddListener(this, &GameState::HandleCharacterDied);
  }
}

void GameState::OnDisable() {
  if (Player* player = Player::SceneInstance()) player->SetEnabled(false);
}

void GameState::OnUpdate() {
  Player* player = Player::SceneInstance();
  LevelGenerator* generator = LevelGenerator::SceneInstance();
  auto* water = generator ? generator->WaterPlane() : nullptr;
  // Without a player or a water plane there is no height to compare, so falling cannot lose the
  // level.
  if (!player || !water) return;
  if (player->GetTransform().Position().y < water->GetTransform().Position().y)
    HandOverTo(GameLostState::SceneInstance());
}

void GameState::HandleCharacterEnteredRunnerSegment() {
  // A character entering the bridge after this phase has ended, for example after a death, must
  // not start the bridge phase.
  if (!IsActiveAndEnabled()) return;
  HandOverTo(GameRunnerState::SceneInstance());
}

void GameState::HandleCharacterDied() {
  // Taken off here and added again by OnEnable, so a revived character can die again.
  if (PlayerCharacter* character = character_.Get())
    character->onCharacterDied.RemoveListener(this, &GameState::HandleCharacterDied);
  HandOverTo(GameLostState::SceneInstance());
}

void GameState::HandOverTo(engine::Component* next) {
  // The old phase goes off before the next comes on, so the two do not overlap. With no next state
  // in the scene, this phase still ends.
  SetEnabled(false);
  if (next) next->SetEnabled(true);
}

}  // namespace game
