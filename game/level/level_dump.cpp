/*
 * Builds one level in a scratch scene and describes the result as JSON. DumpLevel runs the
 * generator frame by frame, LayoutJson reads what it placed, and SegmentJson and BlockJson turn
 * live objects into records, so the scene may be unloaded only after that reading. Content is
 * counted per segment and summed for the level on the way. Keys appear in the order in which they
 * are assigned, so moving a statement changes the text of the dump.
 */
#include "game/level/level_dump.h"

#include <cmath>
#include <string>

#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/spline/spline_component.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/level/bonus_distance_block.h"
#include "game/level/end_segment.h"
#include "game/level/level_content_checks.h"
#include "game/level/level_content_marker.h"
#include "game/level/level_generator.h"
#include "game/level/level_segment.h"
#include "game/level/runner_segment.h"
#include "game/level/start_segment.h"

namespace game {

namespace {

using nlohmann::ordered_json;

// Rounds to the nearest thousandth: 1.23456 becomes 1.235. A small negative such as -0.0002 rounds
// to negative zero, which compares equal to 0.0 and is replaced by it.
double Rounded(double v) {
  double r = std::nearbyint(v * 1000.0) / 1000.0;
  return r == 0.0 ? 0.0 : r;  // no "-0"
}

ordered_json Vec(glm::vec3 v) {
  return ordered_json::array({Rounded(v.x), Rounded(v.y), Rounded(v.z)});
}
ordered_json Vec(glm::vec4 v) {
  return ordered_json::array({Rounded(v.x), Rounded(v.y), Rounded(v.z), Rounded(v.w)});
}

std::string_view KindName(SegmentKind kind) {
  switch (kind) {
    case SegmentKind::Start:
      return "start";
    case SegmentKind::Runner:
      return "runner";
    case SegmentKind::End:
      return "end";
    case SegmentKind::Block:
      return "block";
    case SegmentKind::Plain:
      return "plain";
    case SegmentKind::None:
      break;
  }
  return "none";
}

// Counts of the world content in a segment's active objects: the markers,
// and world objects of those types that no marker made.
struct ContentCounts {
  int food = 0, obstacles = 0, gates = 0, coins = 0, chests = 0, targets = 0;

  void Add(LevelContentKind kind) {
    switch (kind) {
      case LevelContentKind::Food:
        ++food;
        break;
      case LevelContentKind::Obstacle:
        ++obstacles;
        break;
      case LevelContentKind::Gate:
        ++gates;
        break;
      case LevelContentKind::Coins:
        ++coins;
        break;
      case LevelContentKind::Chest:
        ++chests;
        break;
      case LevelContentKind::Target:
        ++targets;
        break;
      // Decoration has no counter and stays out of the totals.
      case LevelContentKind::Decoration:
        break;
    }
  }
  // Matches the type name exactly. Targets have no branch here, so they are counted through
  // markers alone.
  void AddWorldObject(std::string_view typeName) {
    if (typeName == "Food")
      ++food;
    else if (typeName == "Obstacle")
      ++obstacles;
    else if (typeName == "Gate")
      ++gates;
    else if (typeName == "Coins")
      ++coins;
    else if (typeName == "CoinChest")
      ++chests;
  }
  void Count(engine::GameObject& root) {
    // An inactive object ends the descent, so its whole subtree goes uncounted.
    if (!root.ActiveInHierarchy()) return;
    for (const auto& c : root.Components()) {
      if (c->IsDestroyed()) continue;
      // A marker counts by its kind. World objects below a marker are skipped, as the marker
      // already stands for them: a chest marker whose prefab holds a CoinChest gives one chest,
      // not two.
      if (auto* marker = dynamic_cast<LevelContentMarker*>(c.get()))
        Add(marker->kind);
      else if (!root.GetComponentInParent<LevelContentMarker>())
        AddWorldObject(c->TypeName());
    }
    for (engine::GameObject* child : root.Children()) Count(*child);
  }
  ContentCounts& operator+=(const ContentCounts& o) {
    food += o.food, obstacles += o.obstacles, gates += o.gates, coins += o.coins;
    chests += o.chests, targets += o.targets;
    return *this;
  }
  ordered_json Json() const {
    return {{"food", food},   {"obstacles", obstacles}, {"gates", gates},
            {"coins", coins}, {"chests", chests},       {"targets", targets}};
  }
};

// Template and kind come from the placement record, so they are written even when the segment
// object is gone; such an entry is flagged and adds nothing to `total`. The optional keys further
// down appear only where the segment has the component or transform behind them.
ordered_json SegmentJson(engine::Assets* assets, const LevelGenerator::PlacedSegment& placed,
                         ContentCounts& total) {
  LevelSegment* segment = placed.segment.Get();
  ordered_json out;
  out["template"] = placed.templatePath;
  out["kind"] = assets ? KindName(SegmentKindOf(*assets, placed.templatePath)) : "unknown";
  if (!segment) {
    out["missing"] = true;
    return out;
  }
  engine::GameObject& root = segment->Owner();
  out["name"] = root.Name();
  out["position"] = Vec(root.GetTransform().Position());
  out["rotation"] = Vec(root.GetTransform().EulerAngles());
  if (engine::Transform* entrance = segment->Entrance())
    out["entrance"] = Vec(entrance->Position());
  if (engine::Transform* exit = segment->Exit()) out["exit"] = Vec(exit->Position());
  if (auto* start = root.GetComponent<StartSegment>()) {
    out["variant"] = start->SelectedVariantIndex();
    if (engine::Transform* p = start->PlayerStartTransform())
      out["playerStart"] = Vec(p->Position());
  }
  if (auto* runner = root.GetComponent<RunnerSegment>()) {
    if (engine::SplineComponent* path = runner->RunnerPathSpline()) {
      out["pathLength"] = Rounded(path->Length());
      out["bossBallsDestroyPercentage"] = Rounded(runner->BossBallsDestroySplinePercentage());
    }
  }
  if (auto* end = root.GetComponent<EndSegment>()) {
    if (engine::Transform* p = end->BossFightPlayerTransform())
      out["playerFightPosition"] = Vec(p->Position());
    if (engine::Transform* b = end->BossFightBossTransform())
      out["bossFightPosition"] = Vec(b->Position());
  }
  ContentCounts counts;
  counts.Count(root);
  total += counts;
  out["content"] = counts.Json();
  return out;
}

ordered_json BlockJson(const BonusDistanceBlock& block) {
  ordered_json out;
  out["multiplier"] = block.ScoreMultiplier();
  out["label"] = block.DistanceText();
  out["color"] = Vec(block.CurrentColor());
  if (engine::Transform* s = block.StartPointTransform()) out["start"] = Vec(s->Position());
  if (engine::Transform* e = block.EndPointTransform()) out["end"] = Vec(e->Position());
  return out;
}

ordered_json LayoutJson(engine::Engine& engine, const LevelGenerator& generator,
                        const GameSettings& settings) {
  auto* assets = engine.GetModule<engine::Assets>();
  ordered_json out;
  out["level"] = generator.LevelNumber();
  out["levelGenerationData"] = settings.GetLevelGenerationData().Path();
  out["generationComplete"] = generator.GenerationComplete();
  // A null record leaves these keys out; the rest of the layout is still written.
  if (const TotalLevelData* level = generator.LevelGenerationData()) {
    out["layout"] = level->levelData.Path();
    out["bossDamagePerPunch"] = level->BossDamagePerPunch();
    out["onlyEnableEatableFood"] = level->onlyEnableEatableFood;
    out["waterPlaneMaterial"] = level->waterPlaneMaterial.Path();
    out["skyboxMaterial"] = level->skyboxMaterial.Path();
  }
  // SegmentJson adds to this sum, so the level's own "content" can be written only after the loop.
  ContentCounts total;
  ordered_json segments = ordered_json::array();
  for (const auto& placed : generator.PlacedSegments())
    segments.push_back(SegmentJson(assets, placed, total));
  out["segments"] = std::move(segments);
  out["content"] = total.Json();
  ordered_json blocks = ordered_json::array();
  for (BonusDistanceBlock* block : generator.BonusDistanceBlocks())
    blocks.push_back(BlockJson(*block));
  out["blocks"] = std::move(blocks);
  ordered_json islands = ordered_json::array();
  for (const auto& placed : generator.Islands()) {
    // An island whose object is gone is dropped without an entry, while a segment in that state
    // keeps one.
    if (engine::GameObject* island = placed.island.Get())
      islands.push_back({{"template", placed.templatePath},
                         {"position", Vec(island->GetTransform().Position())}});
  }
  out["islands"] = std::move(islands);
  return out;
}

// Settings given by the caller win over the record in the assets; without an Assets module the
// result is null.
const GameSettings* SettingsFor(engine::Engine& engine, const LevelDumpOptions& options) {
  if (options.settings) return options.settings;
  auto* assets = engine.GetModule<engine::Assets>();
  return assets ? LoadGameSettings(*assets) : nullptr;
}

}  // namespace

ordered_json DumpLevel(engine::Engine& engine, const LevelDumpOptions& options) {
  constexpr float kFrame = 1.0f / 60.0f;
  const GameSettings* settings = SettingsFor(engine, options);
  // Returns before any scene is touched, so there is nothing to clean up.
  if (!settings) return {{"level", options.levelNumber}, {"error", "no game settings"}};

  engine::SceneManager& scenes = engine.Scenes();
  engine::Scene* previousActive = scenes.ActiveScene();
  engine::Scene& scene = scenes.CreateScene("LevelDump");
  scenes.SetActiveScene(scene);
  // A hub made here lives in the scratch scene and goes away with it; an existing one is used as
  // it is.
  if (!GameEvents::SceneInstance()) scene.CreateObject("GameEvents").AddComponent<GameEvents>();
  engine::GameObject& root = scene.CreateObject("LevelGenerator");
  auto& generator = root.AddComponent<LevelGenerator>();
  generator.Setup({.settings = settings, .levelNumber = options.levelNumber});

  generator.StartLevelGeneration();
  // Completion is tested before each step, so a level finished at once costs no frame. The default
  // of 30 frames covers half a second of simulated time.
  for (int frame = 0; frame < options.maxFrames && !generator.GenerationComplete(); ++frame)
    engine.Step(kFrame);

  ordered_json out = LayoutJson(engine, generator, *settings);
  // Running out of frames keeps the partial layout and adds the error to it.
  if (!generator.GenerationComplete()) out["error"] = "generation did not complete (see the log)";

  // Restored before the unload, so that the scratch scene is no longer the active one while it is
  // removed.
  if (previousActive) scenes.SetActiveScene(*previousActive);
  auto unload = scenes.UnloadSceneAsync(scene);
  // Steps the engine while the unload is pending, four times at most; the layout is returned
  // either way.
  for (int frame = 0; frame < 4 && !unload->IsDone(); ++frame) engine.Step(kFrame);
  return out;
}

}  // namespace game
