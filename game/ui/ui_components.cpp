#include "game/ui/ui_components.h"

#include "engine/core/engine.h"
#include "game/ui/hide_on_first_touch.h"
#include "game/ui/loading_progress_bar.h"
#include "game/ui/pulse_scale.h"
#include "game/ui/screen_counter_texts.h"
#include "game/ui/ui_manager.h"

namespace game {

void RegisterGameUiComponents(engine::ComponentRegistry& registry) {
  registry.Register<UIManager>("UIManager");
  registry.Register<LoadingProgressBar>("LoadingProgressBar");
  registry.Register<ScreenCounterTexts>("ScreenCounterTexts");
  registry.Register<PulseScale>("PulseScale");
  registry.Register<HideOnFirstTouch>("HideOnFirstTouch");
}

}  // namespace game
