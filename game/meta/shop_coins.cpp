/*
 * Pays out a video's coins and draws a tile's price and affordability; the functions keep no state
 * and work on the widgets and save data they find at each call.
 */
#include "game/meta/shop_coins.h"

#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "game/core/save_data_manager.h"
#include "game/ui/coin_collection_anim_ui.h"
#include "game/ui/collection_coin_ui.h"

namespace game {

void PayShopVideoCoins(engine::Component& shop, engine::Button* from, int coins) {
  CoinCollectionAnimUI* shower = FindCoinCollectionAnimUI();
  if (!shower) {
    shop.GetEngine().GetLog().Error(
        "shop: no coin collection animation; the video's coins are banked at once");
    // Both paths pass levelCoins as false, so the coins are accounted alike with or without the
    // animation.
    CreditCollectedCoins(coins, /*levelCoins=*/false);
    return;
  }
  // Without a button the coins start from the shop's own object.
  const engine::GameObject& origin = from ? from->Owner() : shop.Owner();
  shower->SpawnCoins(origin.GetTransform().Position(), coins, /*levelCoins=*/false);
}

void DrawTilePrice(const std::vector<engine::Ref<engine::Text>>& costTexts, int price) {
  for (const auto& ref : costTexts)
    if (engine::Text* text = ref.Get()) text->text = std::to_string(price);
}

void ShowTileCoinState(const engine::Ref<engine::GameObject>& canAfford,
                       const engine::Ref<engine::GameObject>& cannotAfford, bool coinTile,
                       int price) {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  // Without save data both elements keep the look they have.
  if (!save) return;
  // Having exactly the price is enough: 100 coins afford a price of 100, 99 do not.
  const bool affordable = save->NumberOfPlayerCoins() >= price;
  if (engine::GameObject* o = canAfford.Get()) o->SetActive(coinTile && affordable);
  if (engine::GameObject* o = cannotAfford.Get()) o->SetActive(coinTile && !affordable);
}

}  // namespace game
