#pragma once
// The component types of the game's screens, for templates. (The engine's
// widgets are registered by engine::RegisterUiComponents.)
namespace engine {
class ComponentRegistry;
class Engine;
}  // namespace engine

namespace game {

// UIManager, LoadingProgressBar, PlayerCoinsText, PulseScale,
// the localisation components and the menus.
void RegisterGameUiComponents(engine::ComponentRegistry& registry);

// Fills AudioManagerHooks' screen manager entries: its position and its
// onTransitionComplete (the won and lost screens have sounds). Keeps the
// other hooks. Call once per engine.
void InstallScreenAudioHooks(engine::Engine& engine);

}  // namespace game
