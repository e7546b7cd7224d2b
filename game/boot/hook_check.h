#pragma once
// The boot check: every hook a lower module owns is either filled by
// ConnectGame or listed here as waiting for a module that is not in the
// game yet. An empty required hook would silently do nothing, so the check
// logs one error per empty hook, naming it:
//   "boot: hook CharacterHooks.mainCameraPosition is empty"
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace game {

struct HookState {
  std::string name;  // "<Struct>.<field>"
  bool filled = false;
  // Why the game does not fill it yet; "" for a required hook.
  std::string_view waitsFor;
};

// Every hook field of the game, in a stable order.
std::vector<HookState> HookStates(engine::Engine& engine);

// The names of the empty required hooks, each also logged as an error.
std::vector<std::string> CheckHooks(engine::Engine& engine);

}  // namespace game
