#pragma once
// The character visual's components by the names templates use, and its
// wiring into the engine and the character.
#include "engine/core/engine.h"

namespace game {

// CharacterRenderer and PunchAnimEventForwarder.
void RegisterCharacterRendererComponents(engine::ComponentRegistry& registry);

// Registers the animator state behaviours (AttackAnimStateBehavior,
// KnockedDownStateBehavior) with the engine's animation system, and fills in
// CharacterHooks::attachVisual, keeping a hook installed before (it runs
// first): the new visual's CharacterRenderer is told its character, and the
// character hears the renderer's attack point and kick points. Call once per
// engine, before the game scene is built.
void InstallCharacterRenderer(engine::Engine& engine);

}  // namespace game
