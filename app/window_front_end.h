#pragma once
#include "app/app_options.h"

namespace app {

// Plays in an SDL window with the OpenGL renderer; the mouse is the finger.
// Returns the exit code, or -1 when no window can be opened (the caller then
// runs headless).
int RunWindowed(const AppOptions& options);

}  // namespace app
