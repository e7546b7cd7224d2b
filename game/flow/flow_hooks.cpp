/*
 * Connects the flow to other modules through callbacks kept per engine and through component
 * lookups by registered type name, which need no header of the type sought.
 */
#include "game/flow/flow_hooks.h"

#include <memory>

#include "engine/core/game_object.h"
#include "game/character/character.h"
#include "game/flow/game_runner_state.h"

namespace game {

FlowHooks& FlowHooks::Of(engine::Engine& engine) {
  if (auto* hooks = engine.GetModule<FlowHooks>()) return *hooks;
  return engine.SetModule(std::make_shared<FlowHooks>());
}

engine::Component* FindComponentNamed(const engine::GameObject& object, std::string_view typeName) {
  for (const auto& component : object.Components())
    if (!component->IsDestroyed() && component->TypeName() == typeName) return component.get();
  return nullptr;
}

engine::Component* FindSceneComponentNamed(engine::Engine& engine, std::string_view typeName) {
  engine::Component* found = nullptr;
  engine.ForEachComponent([&](engine::Component& component) {
    // The walk goes on after a match, so the test on found is what keeps the first one.
    if (!found && component.TypeName() == typeName) found = &component;
  });
  return found;
}

void InstallFlowHooks(engine::Engine& engine) {
  // The runner is looked up at each call, not captured, so the answer follows scene changes.
  CharacterHooks::Of(engine).isRunnerStateEnabled = [] {
    GameRunnerState* runner = GameRunnerState::SceneInstance();
    return runner && runner->IsActiveAndEnabled();
  };
}

}  // namespace game
