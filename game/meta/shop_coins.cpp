#include "game/meta/shop_coins.h"

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "game/ui/coin_collection_anim_ui.h"
#include "game/ui/collection_coin_ui.h"

namespace game {

void PayShopVideoCoins(engine::Component& shop, engine::Button* from, int coins) {
  CoinCollectionAnimUI* shower = FindCoinCollectionAnimUI();
  if (!shower) {
    shop.GetEngine().GetLog().Error(
        "shop: no coin collection animation; the video's coins are banked at once");
    CreditCollectedCoins(coins, /*levelCoins=*/false);
    return;
  }
  const engine::GameObject& origin = from ? from->Owner() : shop.Owner();
  shower->SpawnCoins(origin.GetTransform().Position(), coins, /*levelCoins=*/false);
}

}  // namespace game
