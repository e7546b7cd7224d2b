/*
 * Registers a tile's callbacks on the game hub with the tile as listener, and removes them again
 * by that same tile. The stored tile pointer doubles as the sign that listening is on.
 */
#include "game/meta/shop_tile_listening.h"

#include <utility>

namespace game {

void ShopTileListening::Start(const engine::Object& tile, EventWrapper<> GameEvents::*choiceChanged,
                              std::function<void()> onChoiceChanged,
                              std::function<void()> onCoinsUpdated) {
  GameEvents* hub = GameEvents::SceneInstance();
  if (!hub) return;
  tile_ = &tile;
  choiceChanged_ = choiceChanged;
  (hub->*choiceChanged).AddListener(tile_, std::move(onChoiceChanged));
  hub->onPlayerCoinsUpdated.AddListener(tile_, std::move(onCoinsUpdated));
  // The callback captures this, so the object must stay at its address while listening.
  hub->onMainMenuFirstTouchReceived.AddListener(tile_, [this] { Stop(); });
}

void ShopTileListening::Stop() {
  if (!tile_) return;
  const engine::Object* tile = tile_;
  // Cleared first, so a repeated Stop returns at once; the local copy still identifies the
  // listeners to remove.
  tile_ = nullptr;
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    (hub->*choiceChanged_).RemoveListenersOf(tile);
    hub->onPlayerCoinsUpdated.RemoveListenersOf(tile);
    hub->onMainMenuFirstTouchReceived.RemoveListenersOf(tile);
  }
}

}  // namespace game
