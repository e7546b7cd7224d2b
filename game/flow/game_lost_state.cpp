/*
 * Runs the lost phase from the loss to a possible revive. While still disabled, it records through
 * game events how far the level got. Enabling it announces the loss and starts the delay before
 * the lost screen; a revive disables it, which cancels a delay still running, and then enables the
 * phase to return to.
 */
#include "game/flow/game_lost_state.h"

#include "engine/core/engine.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/flow/game_runner_state.h"
#include "game/flow/game_state.h"
#include "game/flow/level_manager.h"

namespace game {

void GameLostState::OnCreate() {
  SetEnabled(false);
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onRunnerStateEntered.AddListener(this, &GameLostState::HandleRunnerStateEntered);
    hub->onBossFightStarted.AddListener(this, &GameLostState::HandleBossFightStarted);
  }
}

void GameLostState::OnEnable() {
  // Comes before the delay starts, which counts scaled time: at a leftover scale of 0.2, a delay
  // of 1 second would last 5.
  GetEngine().GetTime().SetTimeScale(1.0f);
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onGameLostStateEntered.Invoke();
  const GameSettings* settings = CurrentGameSettings();
  delay_ = StartSequence(DelayLostScreen(settings ? settings->GameLostUIDelay() : 0.0f));
  if (!character_) character_.Reset(FindPlayerCharacter());
  if (PlayerCharacter* character = character_.Get()) {
    if (!character->onCharacterRevived.HasListener(this, &GameLostState::HandleCharacterRevived))
      character->onCharacterRevived.AddListener(this, &GameLostState::HandleCharacterRevived);
  }
}

void GameLostState::OnDisable() {
  // Revived before the lost screen came up: it must not come up during play.
  if (delay_ != 0) StopSequence(delay_);
  delay_ = 0;
}

engine::Sequence GameLostState::DelayLostScreen(float seconds) {
  co_await engine::Seconds(seconds);
  // Cleared before the event, so that a listener disabling this state does not make OnDisable stop
  // the sequence that is running right now.
  delay_ = 0;
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onGameLostStateEnteredTimeDelayComplete.Invoke();
}

void GameLostState::HandleCharacterRevived() {
  // The character can only be revived out of this state.
  if (!IsActiveAndEnabled()) return;
  SetEnabled(false);
  // The fight is tested first because the bridge flag stays set once the fight begins. If the
  // scene has no fight state, the bridge is tried next.
  if (bossFightStarted && GameRunnerState::EnableBossFightState(GetEngine())) return;
  if (runnerStateEntered) {
    if (GameRunnerState* bridge = GameRunnerState::SceneInstance()) bridge->SetEnabled(true);
    return;
  }
  if (GameState* island = GameState::SceneInstance()) island->SetEnabled(true);
}

}  // namespace game
