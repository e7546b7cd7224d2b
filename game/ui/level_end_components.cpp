/*
 * Makes the level end and feedback widget types known to a component registry by name, and hands
 * the character hooks a callback that writes a float-up marker's value. The two functions share no
 * state.
 */
#include "game/ui/level_end_components.h"

#include "engine/core/engine.h"
#include "game/character/character.h"
#include "game/ui/coin_collection_anim_ui.h"
#include "game/ui/collection_coin_ui.h"
#include "game/ui/end_coins_multiplier_ui.h"
#include "game/ui/float_up_ui.h"
#include "game/ui/game_lost_ui_controller.h"
#include "game/ui/game_won_ui_controller.h"
#include "game/ui/revive_after_death_ui.h"

namespace game {

void RegisterLevelEndComponents(engine::ComponentRegistry& registry) {
  // Each string is the name the type is registered under; it is separate from the class name, so
  // renaming a class does not change it.
  registry.Register<GameWonUIController>("GameWonUIController");
  registry.Register<GameLostUIController>("GameLostUIController");
  registry.Register<ReviveAfterDeathUI>("ReviveAfterDeathUI");
  registry.Register<EndCoinsMultiplierUI>("EndCoinsMultiplierUI");
  registry.Register<EndCoinMultiplierAmountTextUI>("EndCoinMultiplierAmountTextUI");
  registry.Register<CoinCollectionAnimUI>("CoinCollectionAnimUI");
  registry.Register<CollectionCoinUI>("CollectionCoinUI");
  registry.Register<FloatUpUI>("FloatUpUI");
  registry.Register<CoinCollectedFloatUpUI>("CoinCollectedFloatUpUI");
  registry.Register<FoodPickupUI>("FoodPickupUI");
  registry.Register<TooWeakUI>("TooWeakUI");
}

void ConnectFloatUpMarkers(engine::Engine& engine) {
  // The lambda captures nothing, so the hook keeps no object alive or referenced.
  CharacterHooks::Of(engine).setMarkerValue = [](engine::GameObject& marker, int value) {
    SetFloatUpMarkerValue(marker, value);
  };
}

}  // namespace game
