/*
 * Waits for the completed screen switch and then a touch, and swaps itself for the island state; a
 * touch that comes too early is dropped, not remembered.
 */
#include "game/flow/main_menu_state.h"

#include "game/core/game_events.h"
#include "game/flow/flow_hooks.h"
#include "game/flow/game_state.h"

namespace game {

void MainMenuState::OnCreate() {
  SetEnabled(false);
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onMainMenuFirstTouchReceived.AddListener(this,
                                                  &MainMenuState::HandleMainMenuFirstTouchReceived);
  // This listener is the one way the flag gets set, so without the hook no touch is accepted.
  if (auto& add = FlowHooks::Of(GetEngine()).addTransitionCompleteListener)
    add(*this, [this](bool toGameScreen) { HandleTransitionComplete(toGameScreen); });
}

void MainMenuState::HandleTransitionComplete(bool toGameScreen) {
  if (toGameScreen) uiTransitionToGameScreenComplete = true;
}

void MainMenuState::HandleMainMenuFirstTouchReceived() {
  if (!uiTransitionToGameScreenComplete || firstTouchReceived) return;
  firstTouchReceived = true;
  SetEnabled(false);
  if (GameState* island = GameState::SceneInstance()) island->SetEnabled(true);
}

}  // namespace game
