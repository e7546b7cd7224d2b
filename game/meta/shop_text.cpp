/*
 * Gives labels a run-time language key along with a text to show until that key is resolved.
 */
#include "game/meta/shop_text.h"

#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "game/ui/localized_text.h"
#include "game/world/food_data.h"

namespace game {

void ShowKeyedText(engine::Text* label, const std::string& key, const std::string& fallback) {
  if (!label) return;
  // Written first, because a label without LocalizedText keeps this text for good.
  label->text = fallback;
  auto* localized = label->Owner().GetComponent<LocalizedText>();
  if (!localized) return;
  localized->key = key;
  // An empty key is stored but not looked up, so the fallback stays visible.
  if (!key.empty()) localized->Refresh();
}

std::string FoodNameKey(const FoodData& food) {
  return "FOOD_NAME_" + std::to_string(food.FoodID());
}

}  // namespace game
