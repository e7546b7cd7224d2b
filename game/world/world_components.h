#pragma once
// The world objects (food, coins, chests, obstacles, gates, hazards) by the
// names templates use, and their wiring into the modules below them.
#include "engine/core/engine.h"

namespace game {

// Food, FoodCollider, FoodPickupTrigger, FoodHighlightTrigger, FoodSpawner,
// FoodMagnetComponent, Coins, CoinMagnetComponent, CharacterCollider,
// CoinChest, CoinChestAnimEventForwarder, ChestCollectedCoins, Obstacle,
// Gate, DoorCollider, Missile, InstantKillTrigger, JumpTrigger, Civilian,
// PointToGateArrrow.
void RegisterWorldComponents(engine::ComponentRegistry& registry);

// Fills in what the character and the level segments ask of the world,
// keeping any hooks other modules installed:
// - CharacterHooks: isInstantKill (the obstacle's flag); collisionEnter (a
//   solid food bumped by the character is the too-weak response, once per
//   food collider and physics step); attachVisual (the new visual's
//   FoodPickupTrigger, CharacterCollider and FoodHighlightTrigger get the
//   character, which then hears their food, coins and chest hits; a hook
//   installed before runs first).
// - LevelWorldHooks: addFoodSpawner (a food marker becomes a FoodSpawner of
//   its level), listenToPlayerHealth (the player character's
//   onCharacterHealthUpdated), markEndLevelTargetCoins and addTargetController.
// Call once per engine, after the modules are set up and before the game
// scene is built.
void InstallWorldHooks(engine::Engine& engine);

}  // namespace game
