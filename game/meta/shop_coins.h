#pragma once
// The coins a shop pays for a video: they fly from the shop's video button
// into the coin counter and are banked as they land. Without the coin
// animation they are banked at once (and the missing widget is reported).
namespace engine {
class Component;
class Button;
}  // namespace engine

namespace game {

void PayShopVideoCoins(engine::Component& shop, engine::Button* from, int coins);

}  // namespace game
