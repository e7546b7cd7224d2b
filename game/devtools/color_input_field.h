#pragma once
// ColorInputField: three channel entries (red, green, blue, each 0..255)
// that make one colour. A submitted channel is validated (see
// ValidateColorChannel), then all three are read and the colour (channel /
// 255, alpha 1) is stored as CurrentColor and sent with onColorChanged.
// Every channel is validated once on creation, without sending.
#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/ui/input_field.h"

namespace game {

class ColorInputField : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::InputField> redInputField;
  engine::Ref<engine::InputField> greenInputField;
  engine::Ref<engine::InputField> blueInputField;

  engine::EventWrapper<ColorInputField*> onColorChanged;

  const glm::vec4& CurrentColor() const { return currentColor; }

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Submitted(std::string text);
  void ValidateAll();

  glm::vec4 currentColor{1.0f};
};

// Validates one channel entry in place, without firing its change event.
void ValidateColorEntry(engine::InputField* field);
// The channel value of a validated entry, 0..255; 0 without an entry.
int ColorEntryValue(const engine::InputField* field);

}  // namespace game
