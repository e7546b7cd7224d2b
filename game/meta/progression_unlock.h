#pragma once
// ProgressionUnlock: what the progression schedule gives after a number of
// levels, a character or a food. Two concrete records, told apart by the
// file's "kind" ("ProgressionCharacterUnlock" under data/progression/characters,
// "ProgressionFoodUnlock" under data/progression/foods); the settings'
// progressionUnlocks refer to either through ContentRef<ProgressionUnlock>.
//
// Locking and selecting go straight to the save data, which announces them
// (onCharacterUnlocked, onCharacterChanged, onFoodChanged).
#include <string>
#include <string_view>

#include "engine/assets/assets.h"
#include "game/core/game_settings.h"

namespace engine {
class GameObject;
}

namespace game {

class SaveDataManager;

class ProgressionUnlock {
 public:
  virtual ~ProgressionUnlock() = default;

  // Still locked, as the save data says.
  virtual bool IsLocked(const SaveDataManager& save) const = 0;
  // Locks (true) or unlocks (false) it in the save data.
  virtual void SetIsLocked(SaveDataManager& save, bool locked) const = 0;
  virtual bool IsCharacter() const = 0;
  // Makes it the player's current character or food.
  virtual void Select(SaveDataManager& save) const = 0;
  // The ID of what it unlocks (characterID or foodID); 0 when its record is missing.
  virtual int Id() const = 0;
  // Makes its 3D preview under `parent` (a panel's preview spot): a character's
  // level-1 visual playing its celebration, or a food's unlock model. Nothing
  // when the record or its template is missing.
  virtual engine::GameObject* Spawn3DRenderer(engine::GameObject& parent) const = 0;
  virtual std::string_view ConcreteKind() const = 0;
};

class ProgressionCharacterUnlock : public ProgressionUnlock {
 public:
  std::string kind;
  ContentRef<CharacterLevelsData> characterData;

  const CharacterLevelsData* CharacterData() const { return characterData.Get(); }

  bool IsLocked(const SaveDataManager& save) const override;
  void SetIsLocked(SaveDataManager& save, bool locked) const override;
  bool IsCharacter() const override { return true; }
  void Select(SaveDataManager& save) const override;
  int Id() const override;
  engine::GameObject* Spawn3DRenderer(engine::GameObject& parent) const override;
  std::string_view ConcreteKind() const override;

  void Fields(engine::FieldVisitor& v);
};

class ProgressionFoodUnlock : public ProgressionUnlock {
 public:
  std::string kind;
  ContentRef<FoodData> foodData;

  const FoodData* GetFoodData() const { return foodData.Get(); }

  bool IsLocked(const SaveDataManager& save) const override;
  void SetIsLocked(SaveDataManager& save, bool locked) const override;
  bool IsCharacter() const override { return false; }
  void Select(SaveDataManager& save) const override;
  int Id() const override;
  engine::GameObject* Spawn3DRenderer(engine::GameObject& parent) const override;
  std::string_view ConcreteKind() const override;

  void Fields(engine::FieldVisitor& v);
};

inline constexpr std::string_view kProgressionCharacterUnlocksFolder =
    "data/progression/characters";
inline constexpr std::string_view kProgressionFoodUnlocksFolder = "data/progression/foods";

// Installs the kind behind the settings' progressionUnlocks (before the settings load).
void RegisterProgressionUnlockContent(engine::Assets& assets);

}  // namespace game

namespace engine {
template <>
constexpr std::string_view AssetKindName<game::ProgressionCharacterUnlock>() {
  return "character unlock";
}
template <>
constexpr std::string_view AssetKindName<game::ProgressionFoodUnlock>() {
  return "food unlock";
}
}  // namespace engine
