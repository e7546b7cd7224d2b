#pragma once
// CharacterCollider: the solid collider of the character's visual, through
// which coin chests, gate doors and obstacles recognise the character. The
// character listens to onCoinChestHit (stop and strike, or bounce off), as
// does the visual's renderer (the strike or fall-back animation).
#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
}

namespace game {

class Character;
class CoinChest;

class CharacterCollider : public engine::Component {
 public:
  engine::EventWrapper<CoinChest*> onCoinChestHit;

  Character* OwningCharacter() const;
  void SetOwningCharacter(Character* character);
  engine::Collider* GetCharacterCollider() const;

  // Raises onCoinChestHit when the chest exists.
  void InvokeCoinChestHit(CoinChest* chest);

  // Makes its collider solid.
  void OnCreate() override;

 private:
  engine::Ref<engine::Collider> characterCollider_;
  engine::Ref<Character> owningCharacter_;
};

}  // namespace game
