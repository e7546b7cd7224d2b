#pragma once
// The coins a shop pays for a video: they fly from the shop's video button
// into the coin counter and are banked as they land. Without the coin
// animation they are banked at once (and the missing widget is reported).
//
// A tile's price: every cost label reads the price, and of the tile's two
// coin elements the "can afford" one shows when the player's coins reach
// the price, the "cannot afford" one otherwise (both hidden when the tile
// is no coin tile).
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace engine {
class Component;
class Button;
}  // namespace engine

namespace game {

void PayShopVideoCoins(engine::Component& shop, engine::Button* from, int coins);

void DrawTilePrice(const std::vector<engine::Ref<engine::Text>>& costTexts, int price);
// Reads the coins from the save data; does nothing without it.
void ShowTileCoinState(const engine::Ref<engine::GameObject>& canAfford,
                       const engine::Ref<engine::GameObject>& cannotAfford, bool coinTile,
                       int price);

}  // namespace game
