#pragma once
// The component types of the game's screens, for templates. (The engine's
// widgets are registered by engine::RegisterUiComponents.)
namespace engine {
class ComponentRegistry;
}

namespace game {

// UIManager, LoadingProgressBar, ScreenCounterTexts, PulseScale, HideOnFirstTouch.
void RegisterGameUiComponents(engine::ComponentRegistry& registry);

}  // namespace game
