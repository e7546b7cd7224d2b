#pragma once
// Registration of the level module: its component types (for templates)
// and its content kinds (level-generation data, level layouts, materials)
// with their --check-assets rules.
namespace engine {
class Assets;
class ComponentRegistry;
}  // namespace engine

namespace game {

// LevelGenerator, LevelSegment, StartSegment, RunnerSegment, RunnerGround,
// EndSegment, EndLevelTargets, BonusDistanceBlock, GridGenerator,
// GridGeneratorCell, LevelContentMarker.
void RegisterLevelComponents(engine::ComponentRegistry& registry);

// Installs the loader behind ContentRef<LevelGenerationData> (either kind,
// by the file's "kind"), and registers for --check-assets: the generation
// data in data/levels/, the layouts in data/levels/layouts/, the materials in
// data/levels/materials/, and the rules of the layouts and segment templates
// (one start, runner and end segment per level, the end last; entrances and
// exits below the root; runner paths and ground). Call before the settings
// load.
void RegisterLevelContentKinds(engine::Assets& assets);

}  // namespace game
