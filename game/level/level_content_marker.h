#pragma once
// LevelContentMarker: a placement point inside a segment for one piece of
// world content (a food, an obstacle, a gate, coins, a chest, an
// end-of-level target, decoration). The segment templates place their
// content through markers, so the layout reads the same whichever module
// draws and runs the object: a marker with a `prefab` copies that template
// onto itself when created (during generation, so any random draws of the
// copy come from the level's seed); a food marker without one becomes a food
// spawner of its level (the food of the player's current food type); any
// other marker without one stands for its content in the layout (what
// --dump-level counts).
#include <span>
#include <string>
#include <string_view>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace game {

enum class LevelContentKind { Food, Obstacle, Gate, Coins, Chest, Target, Decoration };
std::span<const std::string_view> EnumNames(LevelContentKind);
std::string_view LevelContentKindName(LevelContentKind kind);

class LevelContentMarker : public engine::Component {
 public:
  // The copy of `prefab`, once created (a food spawner's food is its own).
  engine::GameObject* Content() const { return content_.Get(); }

  void OnCreate() override;
  void Fields(engine::FieldVisitor& v) override;

  LevelContentKind kind = LevelContentKind::Decoration;
  // What goes here, by name ("apple", "spike_roller", "gate").
  std::string contentName;
  // The food's level, the level a gate or chest needs.
  int level = 1;
  // Coins of a coin pickup or chest.
  int amount = 0;
  engine::TemplateRef prefab;

 private:
  engine::Ref<engine::GameObject> content_;
};

}  // namespace game
