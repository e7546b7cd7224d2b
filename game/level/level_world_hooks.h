#pragma once
// LevelWorldHooks: what the level's segments ask of modules built on top of
// them (the world's coin pickups, the characters' bosses), as an engine
// module those modules install:
//
//   engine.SetModule(std::make_shared<game::LevelWorldHooks>(game::LevelWorldHooks{
//       .chooseBossTemplate = ..., .markEndLevelTargetCoins = ..., .addTargetController = ...}));
//
// A hook left empty does nothing: the segments still build, without bosses
// of the roster or coin targets, which is what tools and tests want.
#include <functional>
#include <string>

namespace engine {
class GameObject;
class Random;
}  // namespace engine

namespace game {

class LevelContentMarker;

struct LevelWorldHooks {
  // The template a marker without its own prefab is filled with ("" for none):
  // the food of the player's current food kind at the marker's level, say.
  std::function<std::string(const LevelContentMarker& marker)> defaultPrefab{};
  // The boss template of a uniformly chosen unlocked character (and one of
  // its bosses chosen uniformly), drawn from `random`; "" when there is none.
  std::function<std::string(engine::Random& random)> chooseBossTemplate{};
  // Marks every coin pickup below `root` as sitting on an end-of-level target.
  std::function<void(engine::GameObject& root)> markEndLevelTargetCoins{};
  // Adds a TargetSaveDataController with `targetID` to the first coin pickup
  // found inside `target`; false when the target holds none.
  std::function<bool(engine::GameObject& target, int targetID)> addTargetController{};
};

}  // namespace game
