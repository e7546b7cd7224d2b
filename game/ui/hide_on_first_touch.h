#pragma once
// HideOnFirstTouch: hides its object when play starts (the main menu's
// first touch), for the parts of the in-game screen that belong to the main
// menu: the "tap to play" hint and the touch area itself, which would
// otherwise keep covering the screen during play.
#include "engine/core/component.h"

namespace game {

class HideOnFirstTouch : public engine::Component {
 public:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Hide();
};

}  // namespace game
