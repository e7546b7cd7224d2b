/*
 * Keeps a solid collider disabled until the runner state is entered. OnCreate settles which
 * collider is used, takes its starting state from the isRunnerStateEnabled hook and listens for
 * onRunnerStateEntered, whose handler enables it. Nothing here disables it again.
 */
#include "game/character/runner_section_character_collider.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/character/character.h"
#include "game/core/game_events.h"

namespace game {

void RunnerSectionCharacterCollider::Fields(engine::FieldVisitor& v) {
  v("characterCollider", characterCollider);
}

void RunnerSectionCharacterCollider::OnCreate() {
  if (!characterCollider) characterCollider.Reset(GetComponent<engine::Collider>());
  engine::Collider* collider = characterCollider.Get();
  if (!collider) {
    GetEngine().GetLog().Error(fmt::format(
        "steering: RunnerSectionCharacterCollider on \"{}\" has no collider", Owner().Name()));
  } else {
    collider->isTrigger = false;
    // A component created after the event was raised would not hear it, so the current state is
    // asked for here.
    collider->SetEnabled(RunnerStateRunning());
  }
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onRunnerStateEntered.AddListener(
        this, &RunnerSectionCharacterCollider::HandleRunnerStateEntered);
  }
}

void RunnerSectionCharacterCollider::HandleRunnerStateEntered() {
  if (engine::Collider* collider = characterCollider.Get()) collider->SetEnabled(true);
}

bool RunnerSectionCharacterCollider::RunnerStateRunning() const {
  const CharacterHooks& hooks = CharacterHooks::Of(GetEngine());
  // An unset hook counts as not running, which leaves the collider off until the event.
  return hooks.isRunnerStateEnabled && hooks.isRunnerStateEnabled();
}

}  // namespace game
