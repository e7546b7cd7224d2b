#pragma once
// ShopTileListening: what a shop tile (a character's or a food's) hears from
// the game's hub while the shop can be open: a change of the player's choice
// of its kind, and of the player's coins. It all stops at the main menu's
// first touch (the shops are gone for the run) or at Stop.
#include <functional>

#include "engine/core/object.h"
#include "game/core/game_events.h"

namespace game {

class ShopTileListening {
 public:
  // `choiceChanged` is the hub's event for the tile's kind (onCharacterChanged,
  // onFoodChanged). Nothing happens when the scene has no hub.
  void Start(const engine::Object& tile, EventWrapper<> GameEvents::*choiceChanged,
             std::function<void()> onChoiceChanged, std::function<void()> onCoinsUpdated);
  void Stop();

 private:
  const engine::Object* tile_ = nullptr;
  EventWrapper<> GameEvents::*choiceChanged_ = nullptr;
};

}  // namespace game
