#pragma once
// The component types of the level end screens and the coin and feedback
// widgets, for templates, and the hook that gives the character's float-up
// markers their value.
namespace engine {
class ComponentRegistry;
class Engine;
}  // namespace engine

namespace game {

// GameWonUIController, GameLostUIController, ReviveAfterDeathUI,
// EndCoinsMultiplierUI, EndCoinMultiplierAmountTextUI, CoinCollectionAnimUI,
// CollectionCoinUI, FloatUpUI, CoinCollectedFloatUpUI, FoodPickupUI, TooWeakUI.
void RegisterLevelEndComponents(engine::ComponentRegistry& registry);

// Fills in CharacterHooks::setMarkerValue: a coin marker shows "+N", a food
// marker its level (SetFloatUpMarkerValue).
void ConnectFloatUpMarkers(engine::Engine& engine);

}  // namespace game
