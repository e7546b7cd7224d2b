#include "game/character/player_character.h"

namespace game {

void PlayerCharacter::OnCreate() {
  Character::OnCreate();
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onBossHitCoins.AddListener(this, &PlayerCharacter::HandleBossHitCoins);
  }
}

void PlayerCharacter::HandleBossHitCoins(int coins) {
  // Through the property, so the hub hears of the new tally.
  SetCoinsCollectedInThisLevel(CoinsCollectedInThisLevel() + coins);
}

}  // namespace game
