/*
 * Ties a button and a pair of icons to one stored accessibility option. OnCreate parses the
 * authored key and subscribes to the click and to the scene's event hub. A click only writes the
 * save; the icons are redrawn by ShowState, when the hub raises onAccessibilityChanged or the
 * component is enabled.
 */
#include "game/ui/accessibility_switch.h"

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"

namespace game {

void AccessibilitySwitch::Fields(engine::FieldVisitor& v) {
  v("option", option, engine::kRequired);
  v("onIcon", onIcon);
  v("offIcon", offIcon);
}

void AccessibilitySwitch::OnCreate() {
  option_ = ParseAccessibilityOption(option);
  if (!option_)
    GetEngine().GetLog().Errorf("ui: AccessibilitySwitch on \"{}\" names no option: \"{}\"",
                                Owner().Name(), option);
  if (auto* button = Owner().GetComponent<engine::Button>())
    button->onClick.AddListener(this, &AccessibilitySwitch::Flip);
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onAccessibilityChanged.AddListener(this, &AccessibilitySwitch::ShowState);
}

void AccessibilitySwitch::OnEnable() {
  ShowState();  // the panel opens on what the save holds now
}

void AccessibilitySwitch::OnDestroy() {
  if (GameEvents* hub = GameEvents::SceneInstance())
    hub->onAccessibilityChanged.RemoveListenersOf(this);
}

void AccessibilitySwitch::Flip() {
  SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!save || !option_) return;
  save->SetAccessibility(*option_, !save->Accessibility(*option_));
}

// A missing save or an unparsed key counts as off, so the two icons are always given opposite
// states.
void AccessibilitySwitch::ShowState() {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  const bool on = save && option_ && save->Accessibility(*option_);
  if (engine::GameObject* icon = onIcon.Get()) icon->SetActive(on);
  if (engine::GameObject* icon = offIcon.Get()) icon->SetActive(!on);
}

}  // namespace game
