#pragma once
// The component types of the services module, for templates.
namespace engine {
class ComponentRegistry;
}

namespace game {

// ExitGamePanel, AnalyticsManager, ChannelServiceOverlay.
void RegisterServicesComponents(engine::ComponentRegistry& registry);

}  // namespace game
