/*
 * Connects the developer tools to the engine: component types go into the component registry under
 * string names, and the developer-code asset kind goes into the assets, through two independent
 * calls.
 */
#include "game/devtools/devtools_components.h"

#include "engine/core/engine.h"
#include "game/devtools/ab_param_test_manager.h"
#include "game/devtools/color_input_field.h"
#include "game/devtools/debug_dropdown.h"
#include "game/devtools/debug_menu_screen.h"
#include "game/devtools/debug_overlays.h"
#include "game/devtools/dev_code.h"
#include "game/devtools/dev_code_manager.h"
#include "game/devtools/screen_shotter.h"

namespace game {

void RegisterDevToolsComponents(engine::ComponentRegistry& registry) {
  registry.Register<DevCodeManager>("DevCodeManager");
  registry.Register<DebugMenuScreen>("DebugMenuScreen");
  registry.Register<DebugDropdown>("DebugDropdown");
  registry.Register<ColorInputField>("ColorInputField");
  registry.Register<ScreenShotter>("ScreenShotter");
  registry.Register<VirtualCursor>("VirtualCursor");
  // Registered apart from VirtualCursor although it adds nothing to it, so that each name has its
  // own type.
  registry.Register<VirtualCursorScreen>("VirtualCursorScreen");
  registry.Register<FPSCounter>("FPSCounter");
  registry.Register<ABParamTestManager>("ABParamTestManager");
}

void RegisterDevToolsContent(engine::Assets& assets) {
  RegisterDevCodeContent(assets);
}

}  // namespace game
