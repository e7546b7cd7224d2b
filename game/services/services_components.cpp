/*
 * Registers five component types with the engine's registry, each under a string equal to its
 * class name; renaming a class leaves its registered name as it was unless the string is edited
 * too.
 */
#include "game/services/services_components.h"

#include "engine/core/engine.h"
#include "game/services/analytics_manager.h"
#include "game/services/channel_service_overlay.h"
#include "game/services/exit_game_panel.h"
#include "game/services/review_components.h"

namespace game {

void RegisterServicesComponents(engine::ComponentRegistry& registry) {
  registry.Register<ExitGamePanel>("ExitGamePanel");
  registry.Register<RatingsAppUIPanel>("RatingsAppUIPanel");
  registry.Register<AndroidReviewManager>("AndroidReviewManager");
  registry.Register<AnalyticsManager>("AnalyticsManager");
  registry.Register<ChannelServiceOverlay>("ChannelServiceOverlay");
}

}  // namespace game
