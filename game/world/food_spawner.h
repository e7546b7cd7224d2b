#pragma once
// FoodSpawner: a placement point of the level layout for food of level 1, 2
// or 3. It makes the current food type's template for its level (the food
// shop's choice) as its child when it starts, and makes it again whenever
// the current food type changes; the debug menu can rescale it.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace game {

class Food;
class FoodData;
class GameSettings;
class SaveDataManager;

class FoodSpawner : public engine::Component {
 public:
  int level = 1;  // 1, 2 or 3

  void Fields(engine::FieldVisitor& v) override;

  // The Food of the last copy; empty before the first or once it was eaten.
  Food* SpawnedFood() const { return spawnedFood_.Get(); }

  // Replaces the spawned food with a fresh copy of the current food type's
  // template for `level`. A level without a template is logged and leaves
  // the spawner empty.
  void Spawn();

  void OnCreate() override;
  void OnStart() override;

 private:
  void HandleFoodChanged() { Spawn(); }
  void HandleFoodScaleChanged(float scale);

  engine::Ref<Food> spawnedFood_;
  engine::Ref<engine::GameObject> spawnedObject_;
};

// The current food type: the save data's CurrentFoodID, or, when that ID
// matches no food, the first food of the settings (logged once per ID and
// engine; the stored ID is left as it is). nullptr when the settings list no
// food at all.
const FoodData* CurrentFoodData(engine::Engine& engine, const GameSettings& settings,
                                const SaveDataManager* save);

}  // namespace game
