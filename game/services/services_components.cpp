#include "game/services/services_components.h"

#include "engine/core/engine.h"
#include "game/services/channel_service_overlay.h"
#include "game/services/exit_game_panel.h"

namespace game {

void RegisterServicesComponents(engine::ComponentRegistry& registry) {
  registry.Register<ExitGamePanel>("ExitGamePanel");
  registry.Register<ChannelServiceOverlay>("ChannelServiceOverlay");
}

}  // namespace game
