#pragma once
// Level-generation data: which level (segments, look, boss strength) a level
// number gets. Two kinds, told apart by the file's "kind":
//
// - DefaultLevelGenerationData: `fixedLevels` are levels 1 to F in order;
//   after them `randomLevels` repeat in their authored order forever.
// - ThemeLevelGenerationData: themes laid end to end, each covering as many
//   level numbers as it has levels; the whole list repeats forever.
//
// The settings hold references to both (ContentRef<LevelGenerationData>) and
// say which is in force; RegisterLevelContentKinds installs the loader that
// reads either kind behind that reference.
//
// Level numbers start at 1; a number below 1 reads as 1. A lookup that finds
// no level (data without levels) returns nullptr.
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/render/material_asset.h"
#include "game/level/level_data.h"

namespace game {

class LevelGenerationData {
 public:
  // One level.
  struct TotalLevelData {
    engine::AssetRef<LevelData> levelData;
    // Only food the character can eat is active in this level.
    bool onlyEnableEatableFood = false;
    engine::AssetRef<engine::MaterialAsset> waterPlaneMaterial;
    // Damage per boss punch before the remote multiplier.
    int bossDamagePerPunch = 0;
    engine::AssetRef<engine::MaterialAsset> skyboxMaterial;

    // bossDamagePerPunch times BOSS_PUNCH_POWER_MULTIPLIER, rounded to the
    // nearest integer with halves to even (3 x 1.5 = 4.5 gives 4).
    int BossDamagePerPunch() const;

    void Fields(engine::FieldVisitor& v);
  };

  virtual ~LevelGenerationData() = default;

  virtual const TotalLevelData* GetLevelData(int levelNumber) const = 0;
  // "DefaultLevelGenerationData" or "ThemeLevelGenerationData".
  virtual std::string_view ConcreteKind() const = 0;
  // Every level of the data, in authored order (content checks walk them).
  virtual std::vector<const TotalLevelData*> AllLevels() const = 0;
};

using TotalLevelData = LevelGenerationData::TotalLevelData;

inline constexpr std::string_view kDefaultLevelGenerationKind = "DefaultLevelGenerationData";

class DefaultLevelGenerationData : public LevelGenerationData {
 public:
  std::string kind;
  std::vector<TotalLevelData> fixedLevels;
  std::vector<TotalLevelData> randomLevels;

  // Fixed level n while n is at most F; then further level (n - F - 1) mod R.
  const TotalLevelData* GetLevelData(int levelNumber) const override;
  std::string_view ConcreteKind() const override { return kDefaultLevelGenerationKind; }
  std::vector<const TotalLevelData*> AllLevels() const override;

  void Fields(engine::FieldVisitor& v);
  void Validate(engine::AssetValidation& v) const;
};

class ThemeLevelGenerationData : public LevelGenerationData {
 public:
  struct ThemeLevelDatum {
    // The sprite that stands for the theme in the progress display.
    std::string themeIcon;
    std::vector<TotalLevelData> levelData;
    void Fields(engine::FieldVisitor& v);
  };

  std::string kind;
  std::vector<ThemeLevelDatum> themeLevelData;

  const TotalLevelData* GetLevelData(int levelNumber) const override;
  std::string_view ConcreteKind() const override;
  std::vector<const TotalLevelData*> AllLevels() const override;

  // The theme that holds the level; nullptr when no theme has a level.
  const ThemeLevelDatum* GetCurrentThemeLevelDatum(int levelNumber) const;
  // The level's index inside its theme, from 0; -1 when no theme has a level.
  int GetCurrentThemeLevelIndex(int levelNumber) const;
  // The theme after the one that holds the level, the first after the last.
  const ThemeLevelDatum* GetNextThemeLevelDatum(int levelNumber) const;

  void Fields(engine::FieldVisitor& v);
  void Validate(engine::AssetValidation& v) const;

 private:
  struct Position {
    int theme = -1;  // index into themeLevelData
    int index = -1;  // level index inside the theme
  };
  Position Locate(int levelNumber) const;
};

// Loads either kind from a file by its "kind"; errors name the file and path.
const LevelGenerationData* LoadLevelGenerationData(engine::Assets& assets, std::string_view path,
                                                   engine::AssetErrors& errors);

}  // namespace game

namespace engine {
template <>
constexpr std::string_view AssetKindName<game::DefaultLevelGenerationData>() {
  return "level generation data";
}
template <>
constexpr std::string_view AssetKindName<game::ThemeLevelGenerationData>() {
  return "level generation data";
}
}  // namespace engine
