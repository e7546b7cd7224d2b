#pragma once
// LevelWorldHooks: what the level's segments ask of modules built on top of
// them (the world's coin pickups, the characters' bosses), as an engine
// module those modules install:
//
//   engine.SetModule(std::make_shared<game::LevelWorldHooks>(game::LevelWorldHooks{
//       .chooseBossTemplate = ..., .markEndLevelTargetCoins = ..., .addTargetController = ...}));
//
// A hook left empty does nothing: the segments still build, without bosses
// of the roster, food, coin targets or the gate arrow, which is what tools
// and tests want.
#include <functional>
#include <string>

namespace engine {
class Component;
class GameObject;
class Random;
}  // namespace engine

namespace game {

struct LevelWorldHooks {
  // Makes a food marker's object a food spawner of the marker's level (it
  // holds the food of the player's current food type and follows changes of
  // that type).
  std::function<void(engine::GameObject& marker, int level)> addFoodSpawner{};
  // The boss template of a uniformly chosen unlocked character (and one of
  // its bosses chosen uniformly), drawn from `random`; "" when there is none.
  std::function<std::string(engine::Random& random)> chooseBossTemplate{};
  // Calls `handler` with the player character's current health and its
  // maximum (the MaxHealth of its character data) after each of its health
  // updates, for as long as `listener` lives; false when there is no player
  // character (yet) to listen to.
  std::function<bool(engine::Component& listener,
                     std::function<void(float currentHealth, float maxHealth)> handler)>
      listenToPlayerHealth{};
  // Marks every coin pickup below `root` as sitting on an end-of-level target.
  std::function<void(engine::GameObject& root)> markEndLevelTargetCoins{};
  // Adds a TargetSaveDataController with `targetID` to the first coin pickup
  // found inside `target`; false when the target holds none.
  std::function<bool(engine::GameObject& target, int targetID)> addTargetController{};
};

}  // namespace game
