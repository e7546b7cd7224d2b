/*
 * Builds a level over several frames, from the data lookup to the finished track. Generate() looks
 * up the level, seeds the random source, copies segment templates end to end, then adds score
 * blocks and islands once an EndSegment is found. One pose runs by reference through LaySequences,
 * LaySequence and PlaceElement, and the exit of a placed segment replaces it, so placement order
 * is track order. The lookup sets levelData_ and levelNumber_, which the laying steps read without
 * checking. Placed objects are kept as Refs, which GetBonusMultiplierForEndPosition reads later to
 * score a landing.
 */
#include "game/level/level_generator.h"

#include <fmt/format.h>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material_asset.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/level/bonus_distance_block.h"
#include "game/level/end_segment.h"
#include "game/level/level_segment.h"
#include "game/level/weighted_pick.h"

namespace game {

// Static so that components inside the copies, such as RunnerSegment during its creation, see the
// same settings as the generator that is placing them.
const GameSettings* LevelGenerator::Settings() {
  if (LevelGenerator* generator = SceneInstance(); generator && generator->setup_.settings)
    return generator->setup_.settings;
  AssetAccessor* accessor = AssetAccessor::Instance();
  return accessor ? accessor->GameSettings() : nullptr;
}

void LevelGenerator::OnCreate() {
  if (GameEvents* events = GameEvents::SceneInstance())
    events->onWaterColorChanged.AddListener(this, &LevelGenerator::HandleWaterColorChanged);
}

void LevelGenerator::OnDestroy() {
  if (GameEvents* events = GameEvents::SceneInstance())
    events->onWaterColorChanged.RemoveListener(this, &LevelGenerator::HandleWaterColorChanged);
}

void LevelGenerator::StartLevelGeneration() {
  // A second run would lay another track over the first. The flag is not cleared when generation
  // stops on an error, so one object gets one attempt.
  if (started_) {
    GetEngine().GetLog().Warning("LevelGenerator: generation was already started for this level");
    return;
  }
  started_ = true;
  // Raised before the sequence starts, so listeners run while no segment has been copied yet.
  if (GameEvents* events = GameEvents::SceneInstance()) events->onLevelGenerationStarted.Invoke();
  StartSequence(Generate());
}

int LevelGenerator::ResolveLevelNumber() const {
  // Zero and negative numbers both mean "not given" and fall through to the save data.
  if (setup_.levelNumber > 0) return setup_.levelNumber;
  if (SaveDataManager* save = SaveDataManager::SceneInstance()) return save->CurrentLevel();
  GetEngine().GetLog().Warning("LevelGenerator: no save data in the scene; generating level 1");
  return 1;
}

bool LevelGenerator::LookUpLevel(const GameSettings& settings) {
  const auto& ref = settings.GetLevelGenerationData();
  levelDataPath_ = ref.Path();
  const game::LevelGenerationData* data = ref.Get();
  if (!data) {
    GetEngine().GetLog().Error(fmt::format(
        "LevelGenerator: the level generation data \"{}\" is missing or did not load", ref.Path()));
    return false;
  }
  levelNumber_ = ResolveLevelNumber();
  levelData_ = data->GetLevelData(levelNumber_);
  if (!levelData_ || !levelData_->levelData) {
    GetEngine().GetLog().Error(
        fmt::format("LevelGenerator: \"{}\" has no level {}", ref.Path(), levelNumber_));
    // An entry without a level asset counts as no level. Clearing the pointer keeps
    // LevelGenerationData() from handing out an entry that was never built.
    levelData_ = nullptr;
    return false;
  }
  return true;
}

// Each early co_return leaves generationComplete_ false for good, so code that waits for
// completion must allow for it never coming.
engine::Sequence LevelGenerator::Generate() {
  co_await engine::NextFrame();
  co_await engine::NextFrame();
  const GameSettings* settings = Settings();
  if (!settings) {
    GetEngine().GetLog().Error("LevelGenerator: no game settings; the level is not built");
    co_return;
  }
  if (!LookUpLevel(*settings)) co_return;
  // The lookup has just set levelNumber_, so the seed cannot move above it. It cannot move below
  // LaySequences either, because the weighted draws there already use this source.
  GetEngine().GetRandom().InitState(levelNumber_);
  LaySequences();
  ApplyMaterials();
  co_await engine::NextFrame();
  // The end segment is searched for only after the segments are laid. Without one the track stays
  // as it is, with neither blocks nor islands.
  EndSegment* endSegment = EndSegment::SceneInstance();
  if (!endSegment) {
    GetEngine().GetLog().Error("EndSegment setup incorrect");
    co_return;
  }
  LayBonusBlocks(*settings);
  PlaceIslands(*settings, endSegment->Owner());
  // Segments, blocks and islands are all children of the owner by now; run earlier, this walk
  // would miss those placed after it.
  for (engine::Rigidbody* body :
       Owner().GetComponentsInChildren<engine::Rigidbody>(/*includeInactive=*/true))
    body->interpolation = engine::RigidbodyInterpolation::Interpolate;
  co_await engine::NextFrame();
  generationComplete_ = true;
}

void LevelGenerator::LaySequences() {
  // The track starts at the generator's own pose, and the same point carries on from one sequence
  // into the next.
  Pose point = PoseOf(GetTransform());
  const auto& sequences = levelData_->levelData->sequences;
  for (std::size_t s = 0; s < sequences.size(); ++s) LaySequence(sequences[s], s, point);
}

void LevelGenerator::LaySequence(const LevelData::Sequence& sequence, std::size_t sequenceIndex,
                                 Pose& point) {
  const auto& elements = sequence.levelSegments;
  // A fixed sequence places its elements once each in order and ignores both numberOfSegments and
  // percentageChance.
  if (!sequence.random) {
    for (std::size_t e = 0; e < elements.size(); ++e)
      PlaceElement(elements[e], sequenceIndex, e, point);
    return;
  }
  if (sequence.numberOfSegments <= 0) return;
  std::vector<float> weights;
  weights.reserve(elements.size());
  for (const auto& element : elements) weights.push_back(element.percentageChance);
  engine::Random& random = GetEngine().GetRandom();
  // The weights stay the same between draws, so an element can be drawn repeatedly: 5 draws from 3
  // elements must repeat at least one.
  for (int draw = 0; draw < sequence.numberOfSegments; ++draw) {
    const int chosen = DrawWeighted(weights, random);
    // A negative result means nothing was chosen. The draw is still used up, so the sequence ends
    // up shorter than numberOfSegments.
    if (chosen >= 0)
      PlaceElement(elements[static_cast<std::size_t>(chosen)], sequenceIndex,
                   static_cast<std::size_t>(chosen), point);
  }
}

void LevelGenerator::PlaceElement(const LevelData::SequenceElementData& element,
                                  std::size_t sequenceIndex, std::size_t elementIndex,
                                  Pose& point) {
  // An element without a template (a fresh sequence gets one) places nothing:
  // the next segment attaches where this one would have.
  if (element.levelSegment.Empty()) {
    GetEngine().GetLog().Error(fmt::format(
        "LevelGenerator: level {} ({}): sequences[{}].levelSegments[{}] has no segment template; "
        "skipped",
        levelNumber_, levelData_->levelData.Path(), sequenceIndex, elementIndex));
    return;
  }
  LevelSegment* segment = PlaceSegment(element.levelSegment, point, /*isBlock=*/false);
  if (!segment) return;
  // Without an exit the point stays where it was, which is where this segment's entrance was put,
  // so the next segment lands on the same spot.
  if (engine::Transform* exit = segment->Exit()) point = PoseOf(*exit);
}

LevelSegment* LevelGenerator::PlaceSegment(const engine::TemplateRef& segmentTemplate,
                                           const Pose& point, bool isBlock) {
  engine::Log& log = GetEngine().GetLog();
  engine::InstantiateOptions options;
  options.scene = &Owner().GetScene();
  engine::GameObject* copy = engine::Instantiate(GetEngine(), segmentTemplate.Path(), options);
  if (!copy) return nullptr;
  LevelSegment* segment = copy->GetComponent<LevelSegment>();
  if (!segment) {
    log.Error(fmt::format("LevelGenerator: \"{}\" has no LevelSegment on its root; removed",
                          segmentTemplate.Path()));
    // Removes the unusable copy, which would otherwise stay in the scene at its template pose.
    GetEngine().Destroy(*copy);
    return nullptr;
  }
  engine::Transform& root = copy->GetTransform();
  if (engine::Transform* entrance = segment->Entrance()) {
    // Turn and move the whole copy so its entrance takes the point's pose; the
    // root keeps its pose relative to the entrance.
    const glm::quat turn = point.rotation * glm::inverse(entrance->Rotation());
    // Read before the root is changed: the entrance lies below the root and moves with it. Example
    // without rotation: root at z 0, entrance at z -5 and point at z 30 give an offset of 5, so
    // the root goes to z 35 and the entrance lands on 30.
    const glm::vec3 rootFromEntrance = root.Position() - entrance->Position();
    // Each pose derives from the previous exit, so normalizing keeps rounding errors from building
    // up along the track.
    root.SetRotation(glm::normalize(turn * root.Rotation()));
    root.SetPosition(point.position + turn * rootFromEntrance);
  } else {
    log.Error(fmt::format("LevelGenerator: \"{}\" has no Entrance; its root is placed instead",
                          segmentTemplate.Path()));
    root.SetRotation(point.rotation);
    root.SetPosition(point.position);
  }
  if (!segment->Exit())
    log.Error(
        fmt::format("LevelGenerator: \"{}\" has no Exit; the next segment attaches to its "
                    "entrance",
                    segmentTemplate.Path()));
  copy->SetParent(&Owner(), /*worldPositionStays=*/true);
  // Blocks are kept out of this list so that its last entry remains the end segment, which
  // FinalSegment() relies on.
  if (!isBlock)
    levelSegments_.push_back({engine::Ref<LevelSegment>(segment), segmentTemplate.Path()});
  return segment;
}

// Needs levelData_ from the lookup. Water and sky are independent: where the library returns no
// material, the current one stays in place.
void LevelGenerator::ApplyMaterials() {
  auto& library = engine::MaterialLibrary::Of(GetEngine());
  if (engine::MeshRenderer* water = waterPlane.Get())
    if (auto material = library.Shared(levelData_->waterPlaneMaterial))
      water->SetSharedMaterial(std::move(material));
  // The sky is drawn from the scene's render settings.
  if (auto sky = library.Shared(levelData_->skyboxMaterial))
    if (auto* settings = GetEngine().FindObjectOfType<engine::RenderSettings>())
      settings->SetSkyMaterial(*sky);
}

void LevelGenerator::LayBonusBlocks(const GameSettings& settings) {
  engine::Log& log = GetEngine().GetLog();
  const int count = settings.numberOfBonusScoreBlocks;
  if (count <= 0) return;
  if (settings.bonusDistanceBlockPrefab.Empty()) {
    log.Error("LevelGenerator: bonusDistanceBlockPrefab is not set; no score blocks");
    return;
  }
  const auto& colors = settings.endBonusBlocksColors;
  if (colors.empty())
    log.Error("LevelGenerator: endBonusBlocksColors is empty; the blocks stay white");
  LevelSegment* last = FinalSegment();
  engine::Transform* lastExit = last ? last->Exit() : nullptr;
  // If the last segment has no exit, the row starts at the generator's own pose.
  Pose point = lastExit ? PoseOf(*lastExit) : PoseOf(GetTransform());
  for (int i = 0; i < count; ++i) {
    LevelSegment* segment =
        PlaceSegment(settings.bonusDistanceBlockPrefab, point, /*isBlock=*/true);
    if (!segment) return;  // the same template would fail every time
    auto* block = segment->GetComponent<BonusDistanceBlock>();
    if (!block) {
      log.Error(fmt::format("LevelGenerator: \"{}\" has no BonusDistanceBlock",
                            settings.bonusDistanceBlockPrefab.Path()));
      return;
    }
    // The first block is worth 2, since 1 is the result for a landing short of the row; a row of
    // 10 blocks ends at 11.
    block->SetScoreMultiplier(i + 2);
    block->SetPaletteIndex(i);
    // The colours repeat when there are more blocks than colours: with 4 colours, block index 5
    // takes colour 1. The check also prevents a modulo by zero.
    if (!colors.empty())
      block->SetCurrentColor(colors[static_cast<std::size_t>(i) % colors.size()]);
    bonusDistanceBlocks_.emplace_back(block);
    if (engine::Transform* exit = segment->Exit()) point = PoseOf(*exit);
  }
}

void LevelGenerator::PlaceIslands(const GameSettings& settings,
                                  engine::GameObject& endSegmentRoot) {
  for (const IslandDatum& island : settings.islandsData) {
    if (island.islandPrefab.Empty()) continue;
    engine::InstantiateOptions options;
    options.parent = &endSegmentRoot;
    engine::GameObject* copy =
        engine::Instantiate(GetEngine(), island.islandPrefab.Path(), options);
    if (!copy) continue;
    // The offset is in the end segment's own frame, from its origin.
    copy->GetTransform().SetLocalPosition(island.offsetFromEndLevelSegmentExit);
    // The identity rotation aligns the island with the end segment and replaces any rotation the
    // template's root had.
    copy->GetTransform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Moved to the owner only after the local pose is set, since that pose is relative to the end
    // segment; the world pose is kept.
    copy->SetParent(&Owner(), /*worldPositionStays=*/true);
    islands_.push_back({engine::Ref<engine::GameObject>(copy), island.islandPrefab.Path()});
  }
}

void LevelGenerator::HandleWaterColorChanged(Color color) {
  if (engine::MeshRenderer* water = waterPlane.Get())
    water->GetMaterial().SetColor(kWaterColorProperty, color);
}

// Refs that no longer resolve are skipped, so the result can be shorter than PlacedSegments() and
// indices may not match between the two.
std::vector<LevelSegment*> LevelGenerator::LevelSegments() const {
  std::vector<LevelSegment*> out;
  for (const auto& placed : levelSegments_)
    if (LevelSegment* s = placed.segment.Get()) out.push_back(s);
  return out;
}

std::vector<BonusDistanceBlock*> LevelGenerator::BonusDistanceBlocks() const {
  std::vector<BonusDistanceBlock*> out;
  for (const auto& ref : bonusDistanceBlocks_)
    if (BonusDistanceBlock* b = ref.Get()) out.push_back(b);
  return out;
}

LevelSegment* LevelGenerator::FinalSegment() const {
  return levelSegments_.empty() ? nullptr : levelSegments_.back().segment.Get();
}

// Positions are projected onto the forward axis of the final exit, so sideways offset does not
// count. Example: blocks worth 2 and 3 cover 0 to 4 and 4 to 8. A landing at 4 gives 3, at 9 also
// 3, and at -1 gives 1.
int LevelGenerator::GetBonusMultiplierForEndPosition(glm::vec3 endPosition) const {
  LevelSegment* final = FinalSegment();
  engine::Transform* exit = final ? final->Exit() : nullptr;
  const auto blocks = BonusDistanceBlocks();
  if (!exit || blocks.empty()) return 1;
  const glm::vec3 origin = exit->Position();
  const glm::vec3 forward = exit->Forward();
  auto along = [&](glm::vec3 x) { return glm::dot(x - origin, forward); };
  const float d0 = along(endPosition);
  for (BonusDistanceBlock* block : blocks) {
    engine::Transform* start = block->StartPointTransform();
    engine::Transform* end = block->EndPointTransform();
    // A block missing either point has no stretch to test and is passed over.
    if (!start || !end) continue;
    if (d0 >= along(start->Position()) && d0 < along(end->Position()))
      return block->ScoreMultiplier();
  }
  engine::Transform* lastEnd = blocks.back()->EndPointTransform();
  if (lastEnd && d0 >= along(lastEnd->Position())) return blocks.back()->ScoreMultiplier();
  return 1;
}

void LevelGenerator::Fields(engine::FieldVisitor& v) {
  v("waterPlane", waterPlane);
}

}  // namespace game
