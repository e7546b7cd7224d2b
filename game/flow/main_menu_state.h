#pragma once
// MainMenuState: the level's first phase, from the end of loading until the
// player's first touch. Enabled by the level manager once the level is ready;
// on the first touch, once the screen manager has completed its switch to the
// in-game screen, it hands over to the island state (GameState).
//
// Its listeners are added when it is created and work whether the state is
// enabled or not.
#include "game/core/scene_singleton.h"

namespace game {

class MainMenuState : public SceneSingleton<MainMenuState> {
 public:
  bool UiTransitionToGameScreenComplete() const { return uiTransitionToGameScreenComplete; }
  bool FirstTouchReceived() const { return firstTouchReceived; }

  void OnCreate() override;

 private:
  void HandleTransitionComplete(bool toGameScreen);
  void HandleMainMenuFirstTouchReceived();

  bool uiTransitionToGameScreenComplete = false;
  bool firstTouchReceived = false;
};

}  // namespace game
