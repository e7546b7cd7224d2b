#pragma once
// DeveloperRun: what this run of the game offers its developer tools, kept
// on the engine for the whole run (it outlives every level): the data folder
// that recordings and screenshots go below, and whether the command line
// asked for the debug menu whatever the settings say (--debug-menu).
//
//   game::DeveloperRun::Of(engine).dataDir = dataDir;
#include <filesystem>

#include "engine/core/engine.h"

namespace game {

struct DeveloperRun {
  // "" keeps recordings in memory and takes no screenshots.
  std::filesystem::path dataDir;
  bool debugMenuForced = false;

  // The engine's record, made empty on first use.
  static DeveloperRun& Of(engine::Engine& engine) {
    if (auto* run = engine.GetModule<DeveloperRun>()) return *run;
    return engine.SetModule(std::make_shared<DeveloperRun>());
  }
};

}  // namespace game
