#pragma once
// What a purchase in the shops does to the save data, in the order the
// shops rely on: the coins first, then the unlock, then the selection. The
// unlock is written only once the lower coin total has been stored, so a
// failed coin write never hands out a free character or food.
namespace game {

class SaveDataManager;

enum class SpendResult { Spent, NotEnoughCoins, WriteFailed };

// Takes `price` coins when the player has at least that many. A negative
// price is never charged (NotEnoughCoins).
SpendResult SpendCoins(SaveDataManager& save, int price);

// Coins, unlock, selection. Spent only when every write before the selection took.
SpendResult BuyCharacter(SaveDataManager& save, int characterID, int price);
SpendResult BuyFood(SaveDataManager& save, int foodID, int price);

}  // namespace game
