#pragma once
// DebugDropdown: the debug menu's choice list. A press on it steps to the
// next entry (after the last comes the first) and invokes onValueChanged with
// the entry's index; its label shows the chosen entry.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace game {

class DebugDropdown : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Text> label;

  engine::EventWrapper<int> onValueChanged;

  const std::vector<std::string>& Options() const { return options_; }
  // Replaces the entries; keeps the chosen index when it is still an entry.
  void SetOptions(std::vector<std::string> options);
  // -1 while nothing is chosen.
  int Value() const { return value_; }
  // Chooses an entry (an index outside the list chooses nothing).
  void SetValue(int value);
  void SetValueWithoutNotify(int value);

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Next();
  void ShowValue();

  std::vector<std::string> options_;
  int value_ = -1;
};

}  // namespace game
