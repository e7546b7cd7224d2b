#pragma once
// LevelGenerator: builds the level when the level manager asks (a scene
// singleton of the game scene). It copies the level's segments one after
// another, each entrance on the previous exit, adds the row of score-
// multiplier blocks behind the last segment and the decorative islands
// around the end segment, and then reports that generation is complete.
// After the fight it answers which block the boss landed on.
//
// The layout is deterministic per level number: the random source is seeded
// with the level number before the first segment is copied, and every draw
// made while copying (the segments' own choices included) comes from it.
//
//   generator.StartLevelGeneration();   // raises onLevelGenerationStarted
//   ...                                 // complete in the fifth frame at the earliest
//   if (generator.GenerationComplete()) ...
//
// The settings and the level number come from AssetAccessor and the save
// data; tools and tests give them through Setup.
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/render/render_components.h"
#include "game/core/game_events.h"
#include "game/core/scene_singleton.h"
#include "game/level/level_generation_data.h"

namespace game {

class BonusDistanceBlock;
class GameSettings;
class LevelSegment;

struct LevelGeneratorSetup {
  // nullptr: AssetAccessor's settings.
  const GameSettings* settings = nullptr;
  // 0: the save data's current level.
  int levelNumber = 0;
};

class LevelGenerator : public SceneSingleton<LevelGenerator> {
 public:
  void Setup(const LevelGeneratorSetup& setup) { setup_ = setup; }

  // The settings in force for the level: the scene's generator's own (from
  // Setup), else AssetAccessor's; nullptr when neither exists.
  static const GameSettings* Settings();

  // Raises onLevelGenerationStarted and starts the generation sequence.
  void StartLevelGeneration();

  // The level's water surface (its height is the island's fall limit).
  engine::MeshRenderer* WaterPlane() const { return waterPlane.Get(); }
  // The current level's description; nullptr until generation has looked it up.
  const TotalLevelData* LevelGenerationData() const { return levelData_; }
  // The level number generation used; 0 before.
  int LevelNumber() const { return levelNumber_; }
  bool GenerationComplete() const { return generationComplete_; }

  // The copied segments in track order, blocks excluded.
  std::vector<LevelSegment*> LevelSegments() const;
  // The same, with the template each was copied from.
  struct PlacedSegment {
    engine::Ref<LevelSegment> segment;
    std::string templatePath;
  };
  const std::vector<PlacedSegment>& PlacedSegments() const { return levelSegments_; }
  // The score-multiplier blocks in track order.
  std::vector<BonusDistanceBlock*> BonusDistanceBlocks() const;
  // The decorative islands placed around the end segment, with their templates.
  struct PlacedIsland {
    engine::Ref<engine::GameObject> island;
    std::string templatePath;
  };
  const std::vector<PlacedIsland>& Islands() const { return islands_; }
  // The last of LevelSegments (the end segment); nullptr when none.
  LevelSegment* FinalSegment() const;

  // The multiplier for a boss landing at `endPosition`: the block whose
  // stretch along the track holds it (a boundary counts for the later
  // block), the last block's beyond the row, 1 short of it or in a gap.
  int GetBonusMultiplierForEndPosition(glm::vec3 endPosition) const;

  void OnCreate() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override;

  engine::Ref<engine::MeshRenderer> waterPlane;

 private:
  struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };

  engine::Sequence Generate();
  int ResolveLevelNumber() const;
  bool LookUpLevel(const GameSettings& settings);
  void LaySequences();
  void LaySequence(const LevelData::Sequence& sequence, std::size_t sequenceIndex, Pose& point);
  void PlaceElement(const LevelData::SequenceElementData& element, std::size_t sequenceIndex,
                    std::size_t elementIndex, Pose& point);
  LevelSegment* PlaceSegment(const engine::TemplateRef& segmentTemplate, const Pose& point,
                             bool isBlock);
  void ApplyMaterials();
  void LayBonusBlocks(const GameSettings& settings);
  void PlaceIslands(const GameSettings& settings, engine::GameObject& endSegmentRoot);
  void HandleWaterColorChanged(Color color);
  static Pose PoseOf(const engine::Transform& t) { return {t.Position(), t.Rotation()}; }

  LevelGeneratorSetup setup_;
  const TotalLevelData* levelData_ = nullptr;
  std::string levelDataPath_;
  int levelNumber_ = 0;
  bool generationComplete_ = false;
  bool started_ = false;
  std::vector<PlacedSegment> levelSegments_;
  std::vector<engine::Ref<BonusDistanceBlock>> bonusDistanceBlocks_;
  std::vector<PlacedIsland> islands_;
};

// The colour property of the water plane's material the debug menu sets.
inline constexpr std::string_view kWaterColorProperty = "Color_34A15C02";

}  // namespace game
