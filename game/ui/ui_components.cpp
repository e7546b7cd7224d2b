/*
 * Registers the screens' component types by name and lets the audio side follow the screen manager
 * through hooks. The hooks look up the scene's UIManager at each call instead of holding a
 * pointer, so they go on working when a scene brings a new manager. Without one they report no
 * position and leave the listeners alone.
 */
#include "game/ui/ui_components.h"

#include "engine/core/engine.h"
#include "game/presentation/audio_manager.h"
#include "game/ui/accessibility_switch.h"
#include "game/ui/evolve_pop.h"
#include "game/ui/language_selection_panel.h"
#include "game/ui/large_text_scale.h"
#include "game/ui/left_handed_mirror.h"
#include "game/ui/loading_progress_bar.h"
#include "game/ui/localization_manager.h"
#include "game/ui/localized_text.h"
#include "game/ui/main_menu_panel.h"
#include "game/ui/offline_earnings_ui.h"
#include "game/ui/pulse_scale.h"
#include "game/ui/settings_menu_panel.h"
#include "game/ui/ticking_counter.h"
#include "game/ui/ui_manager.h"

namespace game {

void RegisterGameUiComponents(engine::ComponentRegistry& registry) {
  // The registry is given the string, not the C++ name, so renaming a class leaves its registered
  // name as it was until the string changes too.
  registry.Register<UIManager>("UIManager");
  registry.Register<OfflineEarningsUI>("OfflineEarningsUI");
  registry.Register<EvolvePop>("EvolvePop");
  registry.Register<LoadingProgressBar>("LoadingProgressBar");
  registry.Register<PlayerCoinsText>("PlayerCoinsText");
  registry.Register<PulseScale>("PulseScale");
  registry.Register<LocalizationManager>("LocalizationManager");
  registry.Register<LocalizedText>("LocalizedText");
  registry.Register<LanguageSelectionPanel>("LanguageSelectionPanel");
  registry.Register<LanguageOptionUI>("LanguageOptionUI");
  registry.Register<MainMenuPanel>("MainMenuPanel");
  registry.Register<SettingsMenuPanel>("SettingsMenuPanel");
  registry.Register<AccessibilitySwitch>("AccessibilitySwitch");
  registry.Register<LeftHandedMirror>("LeftHandedMirror");
  registry.Register<LargeTextScale>("LargeTextScale");
}

void InstallScreenAudioHooks(engine::Engine& engine) {
  auto& hooks = AudioManagerHooks::Of(engine);
  hooks.screenManagerPosition = []() -> std::optional<glm::vec3> {
    if (UIManager* ui = UIManager::SceneInstance()) return ui->GetTransform().Position();
    return std::nullopt;
  };
  hooks.addScreenTransitionListener = [](engine::Component& listener,
                                         std::function<void(ShownScreen)> handler) {
    UIManager* ui = UIManager::SceneInstance();
    // A request made while there is no manager is dropped, not kept for a later one.
    if (!ui) return;
    // The handler is captured by value because the parameter is gone once this hook returns. The
    // listener's address identifies the entry, and the removal hook below uses the same address to
    // drop it.
    ui->onTransitionComplete.AddListener(&listener, [handler](UIManager::ScreenType type) {
      // Loading, Game and None all arrive as Other.
      handler(type == UIManager::ScreenType::GameWon    ? ShownScreen::GameWon
              : type == UIManager::ScreenType::GameLost ? ShownScreen::GameLost
                                                        : ShownScreen::Other);
    });
  };
  hooks.removeScreenTransitionListener = [](engine::Component& listener) {
    if (UIManager* ui = UIManager::SceneInstance())
      ui->onTransitionComplete.RemoveListenersOf(&listener);
  };
}

}  // namespace game
