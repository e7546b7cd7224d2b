#pragma once
// A shop label whose text comes from a language key chosen at run time (a
// tile's character name, its status). The label shows `fallback` until the
// player's language gives the key's text, through the label's LocalizedText.
#include <string>

namespace engine {
class Text;
}

namespace game {

void ShowKeyedText(engine::Text* label, const std::string& key, const std::string& fallback);

class FoodData;
// A food's name key: "FOOD_NAME_<foodID>" ("FOOD_NAME_301").
std::string FoodNameKey(const FoodData& food);

}  // namespace game
