/*
 * Links a physics collider to the character it stands for and passes chest hits on to listeners.
 * The owner is null until SetOwningCharacter is called, so callers have to check it.
 */
#include "game/world/character_collider.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/character/character.h"
#include "game/world/coin_chest.h"

namespace game {

Character* CharacterCollider::OwningCharacter() const {
  return owningCharacter_.Get();
}

void CharacterCollider::SetOwningCharacter(Character* character) {
  owningCharacter_.Reset(character);
}

engine::Collider* CharacterCollider::GetCharacterCollider() const {
  return characterCollider_.Get();
}

void CharacterCollider::InvokeCoinChestHit(CoinChest* chest) {
  if (chest) onCoinChestHit.Invoke(chest);
}

void CharacterCollider::OnCreate() {
  characterCollider_.Reset(GetComponent<engine::Collider>());
  // Chests react to OnCollisionEnter, which needs a solid collider rather than a trigger.
  if (engine::Collider* collider = characterCollider_.Get()) collider->isTrigger = false;
}

}  // namespace game
