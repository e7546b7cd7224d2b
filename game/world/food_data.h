#pragma once
// FoodData: one food type as authored in assets/data/foods/*.json: its ID
// (the save data's CurrentFoodID and unlock flags), its shop name, and the
// templates of its food for character levels 1, 2 and 3. Each level template
// holds a Food component whose requiredLevel is that level. Read-only at run
// time; the game settings list them (foodData).
#include <string>

#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"

namespace game {

class GameSettings;

class FoodData {
 public:
  // The authored fields, in declaration order.
  int foodID = 0;
  std::string foodName;  // the shop's name until the language gives FOOD_NAME_<foodID>
  engine::TemplateRef level1Prefab;
  engine::TemplateRef level2Prefab;
  engine::TemplateRef level3Prefab;
  engine::TemplateRef unlock3DRenderer;  // the model shown when the food is unlocked
  // Sprites, by name.
  std::string fillBgImage;
  std::string fillImage;
  std::string menuIcon;

  int FoodID() const { return foodID; }
  const std::string& FoodName() const { return foodName; }
  const engine::TemplateRef& Level1Prefab() const { return level1Prefab; }
  const engine::TemplateRef& Level2Prefab() const { return level2Prefab; }
  const engine::TemplateRef& Level3Prefab() const { return level3Prefab; }
  const engine::TemplateRef& Unlock3DRenderer() const { return unlock3DRenderer; }
  const std::string& FillBgImage() const { return fillBgImage; }
  const std::string& FillImage() const { return fillImage; }
  const std::string& MenuIcon() const { return menuIcon; }

  // The template for a food level 1, 2 or 3; nullptr for any other level.
  const engine::TemplateRef* PrefabForLevel(int level) const;

  void Fields(engine::FieldVisitor& v);
  void Validate(engine::AssetValidation& v) const;
};

// The first food of the settings' foodData with that ID; nullptr when none.
const FoodData* FindFoodData(const GameSettings& settings, int foodID);

// Installs the food kind for the settings' references ("food") and for
// --check-assets (data/foods), with the food content rules across records:
// IDs 301 to 309 all present and none twice, and every food template's Food
// component at its level with a health of at least 1 and no larger than the
// gate level's band and the last band of every character (else one bite
// skips the gate level and its gates never open). Food components are
// required once `registry` knows the "Food" type.
void RegisterFoodContent(engine::Assets& assets, const engine::ComponentRegistry& registry);

}  // namespace game

namespace engine {
template <>
constexpr std::string_view AssetKindName<game::FoodData>() {
  return "food";
}
}  // namespace engine
