#pragma once
// PlayerCharacter: the character the player steers; the game scene holds
// exactly one (the level manager's playerCharacter). On top of Character it
// banks the coins the boss drops when it lands (onBossHitCoins) and reports
// the coin chests a level 3+ character strikes (onLevel3CharacterHitCoinChest).
// The steering, the knock-back and the placement at level start belong to
// the runner movement and are added there.
#include "game/character/character.h"

namespace game {

class PlayerCharacter : public Character {
 public:
  void OnCreate() override;

 protected:
  bool ReportsLevel3ChestHits() const override { return true; }

 private:
  void HandleBossHitCoins(int coins);
};

}  // namespace game
