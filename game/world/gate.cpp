/*
 * Holds the bricks frozen and listens to characters' level rises until one matches the settings,
 * then opens once. OnCreate and OnStart both subscribe, and characters_ remembers whom to
 * unsubscribe from when Open runs. The wobble is separate: it follows two scene-wide collision
 * events and only switches an animator flag.
 */
#include "game/world/gate.h"

#include "engine/core/engine.h"
#include "engine/physics/collision.h"
#include "game/character/character.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/world/door_collider.h"
#include "game/world/world_support.h"

namespace game {

void Gate::Fields(engine::FieldVisitor& v) {
  v("animator", animator);
  v("doorCollider", doorCollider);
  v("bricksParent", bricksParent);
}

void Gate::OnCreate() {
  SubscribeToCharacters();
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onLowLevelCharacterCollisionEnter.AddListener(
        this, &Gate::HandleLowLevelCharacterCollisionEnter);
    hub->onLowLevelCharacterCollisionExit.AddListener(this,
                                                      &Gate::HandleLowLevelCharacterCollisionExit);
  }
  if (engine::Animator* a = animator.Get()) a->SetBool("Wobble", false);
  brickRigidbodies_.clear();
  if (engine::GameObject* bricks = bricksParent.Get()) {
    const int layer = LayerNamed(GetEngine(), "Gate");
    for (engine::Rigidbody* body :
         bricks->GetComponentsInChildren<engine::Rigidbody>(/*includeInactive=*/true)) {
      // A negative layer means no usable "Gate" layer, and the bricks then keep the layer they
      // have.
      if (layer >= 0) body->Owner().layer = layer;
      // Frozen on all axes, the bricks hold their place until Open lifts the constraints.
      body->constraints = engine::RigidbodyConstraints::FreezeAll();
      brickRigidbodies_.emplace_back(body);
    }
  }
}

void Gate::OnStart() {
  // Characters made after the gate (the level is laid out first) count too.
  if (!open_) SubscribeToCharacters();
}

void Gate::SubscribeToCharacters() {
  for (Character* character : GetEngine().FindObjectsOfType<Character>()) {
    // This runs from both OnCreate and OnStart, so a character present at both would otherwise be
    // added twice, to its event and to characters_.
    if (character->onCharacterLeveledUp.HasListener(this, &Gate::HandleCharacterLeveledUp))
      continue;
    character->onCharacterLeveledUp.AddListener(this, &Gate::HandleCharacterLeveledUp);
    characters_.emplace_back(character);
  }
}

void Gate::HandleCharacterLeveledUp(int newLevel) {
  // A rise that arrives while the gate is disabled is ignored and not remembered.
  if (!Enabled() || open_) return;
  const GameSettings* settings = WorldSettings();
  // Only a rise to exactly the gate level opens it; a jump past it does not.
  if (!settings || newLevel != settings->requiredLevelForGateOpen) return;
  Open();
}

void Gate::Open() {
  // Set first, because OnStart reads it: a gate opened before its start must not subscribe again.
  open_ = true;
  for (const auto& ref : characters_) {
    if (Character* character = ref.Get()) {
      // This runs inside the level-up event of one of these characters, so that event has to cope
      // with a listener being removed during its own call.
      character->onCharacterLeveledUp.RemoveListener(this, &Gate::HandleCharacterLeveledUp);
    }
  }
  characters_.clear();
  if (DoorCollider* door = doorCollider.Get()) door->Owner().SetActive(false);
  if (engine::Animator* a = animator.Get()) a->SetTrigger("Open");
  for (const auto& ref : brickRigidbodies_) {
    if (engine::Rigidbody* body = ref.Get()) {
      body->constraints = engine::RigidbodyConstraints::None();
      // Lifting constraints may not rouse a sleeping body, which would leave the brick hanging
      // until something touched it.
      body->WakeUp();
    }
  }
  SetEnabled(false);
}

void Gate::HandleLowLevelCharacterCollisionEnter(const engine::Collision&) {
  if (engine::Animator* a = animator.Get()) a->SetBool("Wobble", true);
}

void Gate::HandleLowLevelCharacterCollisionExit(const engine::Collision&) {
  if (engine::Animator* a = animator.Get()) a->SetBool("Wobble", false);
}

}  // namespace game
