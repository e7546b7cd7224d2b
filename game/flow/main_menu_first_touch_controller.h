#pragma once
// MainMenuFirstTouchController: the main menu's touch area. Its first
// accepted press starts play by raising onMainMenuFirstTouchReceived; later
// presses do nothing.
//
// A press is only accepted once the main menu state has seen the switch to
// the in-game screen complete: an earlier press would use up the area's one
// touch while the state still ignores it, and no later touch could start the
// level. Such a press is ignored instead, and the next one counts.
//
// Put it on a widget that takes the pointer (an Image that is a raycast
// target); the main menu panel shows and hides it.
#include "engine/ui/pointer_handler.h"
#include "game/core/scene_singleton.h"

namespace game {

class MainMenuFirstTouchController : public engine::Component, public engine::PointerHandler {
 public:
  bool FirstTouchReceived() const { return firstTouchReceived; }

  // The same as a pointer press on the area.
  void Press();

  engine::PointerEvents HandledPointerEvents() const override {
    return engine::PointerEvents::Down;
  }
  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnCreate() override;

 private:
  void HandleMainMenuFirstTouchReceived() { firstTouchReceived = true; }
  bool firstTouchReceived = false;
};

}  // namespace game
