/*
 * Narrows the door's solid contacts to those of characters at level 2 or below and hands the
 * collision on to the scene's hub.
 */
#include "game/world/door_collider.h"

#include "engine/physics/collision.h"
#include "game/character/character.h"
#include "game/core/game_events.h"
#include "game/world/character_collider.h"

namespace game {

// Goes from the collider to its CharacterCollider and on to the character; a missing link gives
// false. The level is read anew per call, so an exit is judged by the level at that moment.
bool DoorCollider::IsLowLevelCharacter(const engine::Collision& collision) {
  const engine::Collider* other = collision.collider.Get();
  const CharacterCollider* characterCollider =
      other ? other->Owner().GetComponent<CharacterCollider>() : nullptr;
  const Character* character = characterCollider ? characterCollider->OwningCharacter() : nullptr;
  return character && character->CurrentLevel() <= 2;
}

void DoorCollider::OnCollisionEnter(const engine::Collision& collision) {
  if (!IsLowLevelCharacter(collision)) return;
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onLowLevelCharacterCollisionEnter.Invoke(collision);
  }
}

void DoorCollider::OnCollisionExit(const engine::Collision& collision) {
  if (!IsLowLevelCharacter(collision)) return;
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onLowLevelCharacterCollisionExit.Invoke(collision);
  }
}

}  // namespace game
