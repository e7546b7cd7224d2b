#pragma once
// The layout of a generated level as JSON, for `--dump-level`, tests and
// benchmarks: the segments with their templates and poses, the content of
// each (food, obstacles, gates, coins, chests), the row of score blocks with
// their multipliers and colours, and the islands.
//
//   nlohmann::ordered_json layout = game::DumpLevel(engine, 12);
//
// The engine needs the Assets and Templates modules and every component type
// the level templates use (RegisterLevelComponents, the spline and physics
// components, ...). DumpLevel builds the level in a scratch scene of its own
// with a LevelGenerator and, when none exists, a GameEvents hub; it steps the
// engine until generation completes, reads the layout and removes what it
// made. Call it with no game scene loaded (one scene, one generator).
//
// Numbers are rounded to 1/1000 so the text is the same on every run.
#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace game {

class GameSettings;

struct LevelDumpOptions {
  int levelNumber = 1;
  // nullptr: the settings record of the assets (data/settings).
  const GameSettings* settings = nullptr;
  // Frames to wait for generation before giving up.
  int maxFrames = 30;
};

// {"level": N, "segments": [...], "blocks": [...], ...}; on failure an
// object with "error" (and what was built up to then).
nlohmann::ordered_json DumpLevel(engine::Engine& engine, const LevelDumpOptions& options);
inline nlohmann::ordered_json DumpLevel(engine::Engine& engine, int levelNumber) {
  return DumpLevel(engine, LevelDumpOptions{.levelNumber = levelNumber});
}

}  // namespace game
