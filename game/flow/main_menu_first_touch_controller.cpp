/*
 * Turns a press into the event that starts play, with the menu state deciding whether the press
 * counts.
 */
#include "game/flow/main_menu_first_touch_controller.h"

#include "game/core/game_events.h"
#include "game/flow/main_menu_state.h"

namespace game {

void MainMenuFirstTouchController::OnCreate() {
  // Hearing its own event also uses up the area when something else raises it.
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onMainMenuFirstTouchReceived.AddListener(
        this, &MainMenuFirstTouchController::HandleMainMenuFirstTouchReceived);
}

void MainMenuFirstTouchController::OnPointerDown(const engine::PointerEvent&) {
  Press();
}

void MainMenuFirstTouchController::Press() {
  if (firstTouchReceived) return;
  MainMenuState* menu = MainMenuState::SceneInstance();
  if (!menu || !menu->UiTransitionToGameScreenComplete()) return;
  // Set before the event, so a press made from a listener is ignored.
  firstTouchReceived = true;
  if (GameEvents* hub = GameEvents::SceneInstance()) hub->onMainMenuFirstTouchReceived.Invoke();
}

}  // namespace game
