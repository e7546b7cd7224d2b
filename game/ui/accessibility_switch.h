#pragma once
// AccessibilitySwitch: one row of the accessibility panel. Its Button (on
// the same object) turns one accessibility option on or off in the save,
// and its on and off icons show the stored state, also when something else
// changes it (onAccessibilityChanged).
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/core/accessibility_option.h"

namespace game {

class AccessibilitySwitch : public engine::Component {
 public:
  // --- Authored ---
  // The option's save key ("LeftHanded", "HoldToPunch", "ReducedMotion",
  // "ColorBlindColors", "LargeText").
  std::string option;
  engine::Ref<engine::GameObject> onIcon;
  engine::Ref<engine::GameObject> offIcon;

  // The row's action: flips the stored option.
  void Flip();
  // Nothing when the authored key names no option (reported when created).
  std::optional<AccessibilityOption> Option() const { return option_; }

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void ShowState();

  std::optional<AccessibilityOption> option_;
};

}  // namespace game
