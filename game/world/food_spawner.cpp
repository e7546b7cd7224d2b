/*
 * Chooses the current food type and keeps one copy of its template under each spawner. Spawn does
 * the work both at start and on a food change: it clears the old copy, asks CurrentFoodData for
 * the type, then copies the template for the spawner's level. CurrentFoodData falls back to a
 * default food, and keeps its last reported ID in an engine module, so many spawners share one log
 * entry.
 */
#include "game/world/food_spawner.h"

#include <memory>
#include <optional>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/world/food.h"
#include "game/world/food_data.h"
#include "game/world/world_support.h"

namespace game {

namespace {
// The stored food ID last reported as matching no food, per engine.
struct MissingFoodReport {
  // Empty until the first miss, so that even an ID of 0 is reported.
  std::optional<int> foodID;
};
}  // namespace

const FoodData* CurrentFoodData(engine::Engine& engine, const GameSettings& settings,
                                const SaveDataManager* save) {
  const FoodData* first = nullptr;
  for (const auto& ref : settings.foodData) {
    // Empty entries in the list are skipped: the fallback is the first filled one, not necessarily
    // index 0.
    if (ref) {
      first = ref.Get();
      break;
    }
  }
  // Without save data the fallback is used and nothing is logged, since no stored ID has failed.
  if (!save) return first;
  const int id = save->CurrentFoodID();
  if (const FoodData* food = FindFoodData(settings, id)) return food;
  auto* report = engine.GetModule<MissingFoodReport>();
  if (!report) report = &engine.SetModule(std::make_shared<MissingFoodReport>());
  // Only the last reported ID is kept. If 7 matches nothing, the first call logs it and repeats
  // stay quiet; a later miss on 9 logs again.
  if (report->foodID != id) {
    report->foodID = id;
    engine.GetLog().Error(fmt::format("food: the stored food ID {} matches no food; using {}", id,
                                      first ? std::to_string(first->foodID) : "none"));
  }
  return first;
}

void FoodSpawner::Fields(engine::FieldVisitor& v) {
  v("level", level);
}

void FoodSpawner::OnCreate() {
  if (GameEvents* hub = GameEvents::SceneInstance()) {
    hub->onFoodChanged.AddListener(this, &FoodSpawner::HandleFoodChanged);
    hub->onFoodScaleChanged.AddListener(this, &FoodSpawner::HandleFoodScaleChanged);
  }
}

void FoodSpawner::OnStart() {
  Spawn();
}

void FoodSpawner::Spawn() {
  if (engine::GameObject* previous = spawnedObject_.Get()) GetEngine().Destroy(*previous);
  // Both references are cleared before the early returns below, so a failed spawn leaves
  // SpawnedFood null rather than pointing at the copy being destroyed.
  spawnedObject_.Reset();
  spawnedFood_.Reset();

  const GameSettings* settings = WorldSettings();
  if (!settings) return;
  const FoodData* food = CurrentFoodData(GetEngine(), *settings, SaveDataManager::SceneInstance());
  const engine::TemplateRef* prefab = food ? food->PrefabForLevel(level) : nullptr;
  if (!prefab || prefab->Empty()) {
    GetEngine().GetLog().Error(fmt::format("food: spawner \"{}\" has no food template for level {}",
                                           Owner().Name(), level));
    return;
  }
  SpawnOptions options;
  options.parent = &Owner();
  engine::GameObject* copy = SpawnCopy(GetEngine(), *prefab, options);
  if (!copy) return;
  spawnedObject_.Reset(copy);
  // Inactive children are searched too, so a template whose Food starts switched off is still
  // found.
  spawnedFood_.Reset(copy->GetComponentInChildren<Food>(/*includeInactive=*/true));
}

void FoodSpawner::HandleFoodScaleChanged(float scale) {
  // Sets the spawner's own scale, the same on all axes, and the food follows as its child.
  GetTransform().SetLocalScale(glm::vec3(scale));
}

}  // namespace game
