/*
 * Defines the food record and checks, across records, that the authored foods fit the characters'
 * levels. RegisterFoodContent installs the kind and adds CheckFoodContent, which loads the
 * settings, checks the IDs, derives one health limit from the characters' level data and then
 * inspects the templates of each distinct food. Templates are walked as raw JSON, with no object
 * built, and problems are appended to the caller's error list. Validate covers what a single
 * record can tell on its own.
 */
#include "game/world/food_data.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "engine/assets/templates.h"
#include "game/character/character_levels_data.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_settings.h"

namespace game {

namespace {

constexpr int kFirstRequiredFoodID = 301;
constexpr int kLastRequiredFoodID = 309;
using engine::kMaxTemplateDepth;

// Fields as written in the JSON; an empty optional means the field was absent or not an integer,
// which the checks below treat as 0.
struct FoodComponentJson {
  std::optional<int> health;
  std::optional<int> requiredLevel;
};

// A number written as 1.0 is a float to the JSON library and so also gives nullopt.
std::optional<int> IntField(const nlohmann::json& component, const char* name) {
  auto it = component.find(name);
  if (it == component.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<int>();
}

// Every "Food" component of a template's tree, following template instances.
// `budget` bounds the nodes visited, as a build would (a template that
// includes itself several times would otherwise be walked exponentially).
void CollectFoodComponents(engine::Assets& assets, const nlohmann::json& node, int depth,
                           std::vector<FoodComponentJson>& out, int& budget) {
  // depth grows only when a template reference is followed, while children keep their parent's
  // depth. budget is shared by reference over the whole walk, so it limits the total of nodes and
  // not one branch.
  if (!node.is_object() || depth > kMaxTemplateDepth || --budget < 0) return;
  if (auto t = node.find("template"); t != node.end() && t->is_string()) {
    if (const nlohmann::json* inner = assets.Json(t->get<std::string>())) {
      // The referenced template's components are collected before the node's own, and children
      // come last. The index in "Food component {}" follows this order.
      CollectFoodComponents(assets, *inner, depth + 1, out, budget);
    }
  }
  if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
    for (const nlohmann::json& c : *comps) {
      if (engine::ComponentTypeOf(c) == "Food") {
        out.push_back({IntField(c, "health"), IntField(c, "requiredLevel")});
      }
    }
  }
  if (auto children = node.find("children"); children != node.end() && children->is_array()) {
    for (const nlohmann::json& child : *children)
      CollectFoodComponents(assets, child, depth, out, budget);
  }
}

// The largest health one food may give: the band of the gate level and of
// every level that can be a character's last, over all characters.
struct HealthLimit {
  // Stays at INT_MAX when no character qualifies, and then no health is too large.
  int value = INT_MAX;
  std::string why;
};

void Tighten(HealthLimit& limit, int band, const CharacterLevelsData& character, int level) {
  // A strict comparison, so on a tie the reason names the first character and level found.
  if (band < limit.value) {
    limit.value = band;
    limit.why = fmt::format("the band of level {} of character {}", level, character.characterID);
  }
}

HealthLimit FoodHealthLimit(const GameSettings& settings) {
  HealthLimit limit;
  const int gate = settings.requiredLevelForGateOpen;
  for (const auto* list :
       {&settings.commonCharacters, &settings.rareCharacters, &settings.islandCharacters}) {
    for (const ContentRef<CharacterLevelsData>& ref : *list) {
      // Level 3 is read unconditionally below, so characters with fewer than three records are
      // passed over, as are dummies and empty references.
      if (!ref || ref->isDummy || ref->LevelRecordCount() < 3) continue;
      const CharacterLevelsData& c = *ref.Get();
      auto band = [&c](int level) {
        // A band is the health between entering a level and leaving it, and level 1 starts at 1.
        // With thresholds 10, 30 and 60 the bands are 10 - 1 = 9, 30 - 10 = 20 and 60 - 30 = 30.
        const int lower = level == 1 ? 1 : c.GetLevelData(level - 1).requiredHealthToEvolve;
        return c.GetLevelData(level).requiredHealthToEvolve - lower;
      };
      // The range test keeps the lookup within the character's records. With the bands 9, 20 and
      // 30 and a gate level of 2, the limit becomes 20: a health of 20 passes and 21 is reported.
      if (gate >= 1 && gate <= c.LevelRecordCount()) Tighten(limit, band(gate), c, gate);
      Tighten(limit, band(3), c, 3);
      if (c.LevelRecordCount() > 3) Tighten(limit, band(4), c, 4);
    }
  }
  return limit;
}

void CheckFoodTemplates(engine::Assets& assets, const engine::ComponentRegistry& registry,
                        const FoodData& food, const HealthLimit& limit,
                        engine::AssetErrors& errors) {
  const bool foodTypeKnown = registry.Has("Food");
  for (int level = 1; level <= 3; ++level) {
    const engine::TemplateRef* prefab = food.PrefabForLevel(level);
    if (!prefab || prefab->Empty()) continue;  // the record's own check reports it
    const std::string file = engine::Assets::Normalise(prefab->Path());
    const nlohmann::json* node = assets.Json(file);
    if (!node) continue;  // a missing or malformed template is reported by its own check
    std::vector<FoodComponentJson> foods;
    // Each template starts with a full budget, so a large one does not shorten the walk of the
    // next.
    int budget = engine::kMaxTemplateNodes;
    CollectFoodComponents(assets, *node, 0, foods, budget);
    if (foods.empty()) {
      // While the registry does not know the type, a template without a Food component is skipped
      // silently.
      if (foodTypeKnown) {
        errors.push_back({file, "",
                          fmt::format("the level {} food of food {} holds no Food component", level,
                                      food.foodID)});
      }
      continue;
    }
    for (std::size_t i = 0; i < foods.size(); ++i) {
      const std::string where = fmt::format("Food component {}", i);
      // A missing requiredLevel becomes 0, which matches none of the levels 1 to 3 and is
      // therefore reported.
      if (foods[i].requiredLevel.value_or(0) != level) {
        errors.push_back(
            {file, where,
             fmt::format("requiredLevel must be {} for the level {} template of food {}", level,
                         level, food.foodID)});
      }
      // A missing health counts as 0 and fails, although the component's own default is 1, so it
      // has to be authored.
      const int health = foods[i].health.value_or(0);
      if (health < 1) {
        errors.push_back({file, where, fmt::format("health must be at least 1, is {}", health)});
      } else if (health > limit.value) {
        errors.push_back({file, where,
                          fmt::format("health {} is larger than {} ({}): one bite could skip "
                                      "that level",
                                      health, limit.why, limit.value)});
      }
    }
  }
}

void CheckFoodContent(engine::Assets& assets, const engine::ComponentRegistry& registry,
                      engine::AssetErrors& errors) {
  engine::AssetErrors ignored;  // the settings' own errors are reported by their kind
  const GameSettings* settings = assets.Load<GameSettings>(kGameSettingsPath, ignored);
  if (!settings) return;
  const std::string settingsFile = engine::Assets::Normalise(kGameSettingsPath);

  // Filled from foodData alone; foods listed only in foodDataForUAConsole do not satisfy the
  // required IDs.
  std::set<int> ids;
  for (std::size_t i = 0; i < settings->foodData.size(); ++i) {
    const ContentRef<FoodData>& ref = settings->foodData[i];
    if (!ref) continue;
    if (!ids.insert(ref->foodID).second) {
      errors.push_back({settingsFile, fmt::format("foodData[{}]", i),
                        fmt::format("food ID {} is listed twice", ref->foodID)});
    }
  }
  for (int id = kFirstRequiredFoodID; id <= kLastRequiredFoodID; ++id) {
    if (!ids.count(id)) {
      errors.push_back({settingsFile, "foodData", fmt::format("no food with ID {}", id)});
    }
  }

  const HealthLimit limit = FoodHealthLimit(*settings);
  // Keyed by record address, so a food present in both lists has its templates checked, and its
  // errors reported, once.
  std::set<const FoodData*> seen;
  for (const auto* list : {&settings->foodData, &settings->foodDataForUAConsole}) {
    for (const ContentRef<FoodData>& ref : *list) {
      if (ref && seen.insert(ref.Get()).second) {
        CheckFoodTemplates(assets, registry, *ref.Get(), limit, errors);
      }
    }
  }
}

}  // namespace

void FoodData::Fields(engine::FieldVisitor& v) {
  v("foodID", foodID, engine::kRequired);
  v("foodName", foodName, engine::kRequired);
  v("level1Prefab", level1Prefab, engine::kRequired);
  v("level2Prefab", level2Prefab, engine::kRequired);
  v("level3Prefab", level3Prefab, engine::kRequired);
  v("unlock3DRenderer", unlock3DRenderer);
  v("fillBgImage", fillBgImage);
  v("fillImage", fillImage);
  v("menuIcon", menuIcon);
}

// The tests are independent, so one record can report several errors in a single run.
void FoodData::Validate(engine::AssetValidation& v) const {
  if (foodID < 0) v.Error("foodID", "must not be negative");
  if (foodName.empty()) v.Error("foodName", "needs a name for the food shop");
  if (level1Prefab.Empty()) v.Error("level1Prefab", "needs a template");
  if (level2Prefab.Empty()) v.Error("level2Prefab", "needs a template");
  if (level3Prefab.Empty()) v.Error("level3Prefab", "needs a template");
}

// The pointer refers to a member of this record and is valid only as long as the record is.
const engine::TemplateRef* FoodData::PrefabForLevel(int level) const {
  switch (level) {
    case 1:
      return &level1Prefab;
    case 2:
      return &level2Prefab;
    case 3:
      return &level3Prefab;
    default:
      return nullptr;
  }
}

const FoodData* FindFoodData(const GameSettings& settings, int foodID) {
  for (const ContentRef<FoodData>& ref : settings.foodData) {
    if (ref && ref->foodID == foodID) return ref.Get();
  }
  return nullptr;
}

void RegisterFoodContent(engine::Assets& assets, const engine::ComponentRegistry& registry) {
  RegisterContentKind<FoodData>(
      assets, "food", ContentKindHooks<FoodData>{.id = [](const FoodData& f) { return f.foodID; }});
  assets.RegisterKind<FoodData>("data/foods");
  // The registry is captured by reference and must outlive the check. It is asked when the check
  // runs, so types registered after this call still count.
  assets.AddCheck([&registry](engine::Assets& a, engine::AssetErrors& errors) {
    CheckFoodContent(a, registry, errors);
  });
}

}  // namespace game
