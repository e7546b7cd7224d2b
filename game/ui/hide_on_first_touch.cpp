/*
 * Ties Hide to the first-touch event from creation to destruction; Hide deactivates the whole
 * owning object, not just this component, and nothing here activates it again.
 */
#include "game/ui/hide_on_first_touch.h"

#include "engine/core/game_object.h"
#include "game/core/game_events.h"

namespace game {

void HideOnFirstTouch::OnCreate() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onMainMenuFirstTouchReceived.AddListener(this, &HideOnFirstTouch::Hide);
}

void HideOnFirstTouch::OnDestroy() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onMainMenuFirstTouchReceived.RemoveListener(this, &HideOnFirstTouch::Hide);
}

void HideOnFirstTouch::Hide() {
  Owner().SetActive(false);
}

}  // namespace game
