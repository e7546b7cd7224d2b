/*
 * Holds a chosen index that is either -1 or a position in the options, and redraws the label after
 * each change to either.
 */
#include "game/devtools/debug_dropdown.h"

namespace game {

void DebugDropdown::Fields(engine::FieldVisitor& v) {
  v("button", button);
  v("label", label);
}

void DebugDropdown::OnCreate() {
  if (button) button->onClick.AddListener(this, &DebugDropdown::Next);
  ShowValue();
}

void DebugDropdown::OnDestroy() {
  if (button) button->onClick.RemoveListener(this, &DebugDropdown::Next);
}

void DebugDropdown::SetOptions(std::vector<std::string> options) {
  options_ = std::move(options);
  // A choice lost with a shorter list falls back to -1 without an event.
  if (value_ >= static_cast<int>(options_.size())) value_ = -1;
  ShowValue();
}

void DebugDropdown::SetValue(int value) {
  const int before = value_;
  SetValueWithoutNotify(value);
  // Choosing the current entry again, or nothing, stays silent.
  if (value_ != before && value_ >= 0) onValueChanged.Invoke(value_);
}

void DebugDropdown::SetValueWithoutNotify(int value) {
  value_ = value >= 0 && value < static_cast<int>(options_.size()) ? value : -1;
  ShowValue();
}

void DebugDropdown::Next() {
  if (options_.empty()) return;
  // From -1 the step lands on 0; with three entries, 2 goes to 3 % 3 = 0.
  SetValue((value_ + 1) % static_cast<int>(options_.size()));
}

void DebugDropdown::ShowValue() {
  if (!label) return;
  label->text = value_ >= 0 ? options_[static_cast<std::size_t>(value_)] : std::string("-");
}

}  // namespace game
