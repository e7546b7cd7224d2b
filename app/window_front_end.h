#pragma once
#include "app/app_options.h"

namespace engine {
class Window;
}
namespace game {
class GameSettings;
}

namespace app {

// Plays in an SDL window with the OpenGL renderer; the mouse is the finger.
// Returns the exit code, or -1 when no window can be opened (the caller then
// runs headless).
int RunWindowed(const AppOptions& options);

// Shows the system cursor over the window exactly when the settings'
// cursorEnabled is set; leaves it alone without settings.
void ApplyCursorSetting(engine::Window& window, const game::GameSettings* settings);

}  // namespace app
