/*
 * Carries out purchases as a chain of save writes, each tried only after the one before it
 * succeeded. Both Buy functions take the coins through SpendCoins and pass its failure on
 * unchanged.
 */
#include "game/meta/shop_purchase.h"

#include "game/core/save_data_manager.h"

namespace game {

SpendResult SpendCoins(SaveDataManager& save, int price) {
  const int coins = save.NumberOfPlayerCoins();
  // A negative price must stop here, since subtracting it would add coins: 50 - (-10) would store
  // 60.
  if (price < 0 || coins < price) return SpendResult::NotEnoughCoins;
  return save.SetNumberOfPlayerCoins(coins - price) ? SpendResult::Spent : SpendResult::WriteFailed;
}

SpendResult BuyCharacter(SaveDataManager& save, int characterID, int price) {
  const SpendResult spent = SpendCoins(save, price);
  if (spent != SpendResult::Spent) return spent;
  if (!save.SetCharacterUnlocked(characterID, true)) return SpendResult::WriteFailed;
  // The selection's outcome does not change the result.
  save.SetCurrentCharacterID(characterID);
  return SpendResult::Spent;
}

SpendResult BuyFood(SaveDataManager& save, int foodID, int price) {
  const SpendResult spent = SpendCoins(save, price);
  if (spent != SpendResult::Spent) return spent;
  if (!save.SetFoodUnlocked(foodID, true)) return SpendResult::WriteFailed;
  save.SetCurrentFoodID(foodID);
  return SpendResult::Spent;
}

}  // namespace game
