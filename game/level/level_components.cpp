/*
 * Ties the level module's component types to their names in templates, and its content files to
 * the loaders and checks that handle them. The two functions share no state and work only on the
 * registry or assets they are given.
 */
#include "game/level/level_components.h"

#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/render/material_asset.h"
#include "game/core/game_settings.h"
#include "game/level/bonus_distance_block.h"
#include "game/level/end_level_targets.h"
#include "game/level/end_segment.h"
#include "game/level/grid_generator.h"
#include "game/level/level_content_checks.h"
#include "game/level/level_content_marker.h"
#include "game/level/level_generation_data.h"
#include "game/level/level_generator.h"
#include "game/level/level_segment.h"
#include "game/level/runner_segment.h"
#include "game/level/start_segment.h"

namespace game {

// The strings are the "type" values written in template files. The island check compares against
// "StartSegment" and "LevelContentMarker" directly, so renaming one here means changing it there
// and in the templates.
void RegisterLevelComponents(engine::ComponentRegistry& registry) {
  registry.Register<LevelGenerator>("LevelGenerator");
  registry.Register<LevelSegment>("LevelSegment");
  registry.Register<StartSegment>("StartSegment");
  registry.Register<RunnerSegment>("RunnerSegment");
  registry.Register<RunnerGround>("RunnerGround");
  registry.Register<EndSegment>("EndSegment");
  registry.Register<EndLevelTargets>("EndLevelTargets");
  registry.Register<BonusDistanceBlock>("BonusDistanceBlock");
  registry.Register<GridGenerator>("GridGenerator");
  registry.Register<GridGeneratorCell>("GridGeneratorCell");
  registry.Register<LevelContentMarker>("LevelContentMarker");
}

void RegisterLevelContentKinds(engine::Assets& assets) {
  // The settings know the kind only as an abstract record; its loader reads
  // the file's "kind" and loads the concrete one (RegisterContentKind would
  // load the abstract type itself).
  ContentKind<LevelGenerationData> kind;
  kind.kindName = "level generation data";
  kind.load = &LoadLevelGenerationData;
  // The static type is only the abstract base, so the loaded object itself is asked which concrete
  // kind it is.
  kind.hooks.concreteKind = [](const LevelGenerationData& data) { return data.ConcreteKind(); };
  ContentKind<LevelGenerationData>::Install(assets, kind);
  // Layouts and materials are concrete types, so the plain registration by folder is enough for
  // them.
  assets.RegisterKind<LevelData>(std::string(kLevelLayoutsFolder));
  assets.RegisterKind<engine::MaterialAsset>(std::string(kLevelMaterialsFolder));
  assets.AddCheck(&CheckLevelContent);
}

}  // namespace game
