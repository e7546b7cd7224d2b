/*
 * Keeps one colour in step with three text entries. Creation and every submission follow the same
 * path: correct the text of all three, read it back as numbers, then divide by 255. Only a
 * submission tells the listeners, and a missing entry counts as 0.
 */
#include "game/devtools/color_input_field.h"

#include "game/devtools/debug_entry.h"

namespace game {

void ValidateColorEntry(engine::InputField* field) {
  if (!field) return;
  field->SetTextWithoutNotify(ValidateColorChannel(field->GetText()));
}

int ColorEntryValue(const engine::InputField* field) {
  return field ? ColorChannelValue(field->GetText()) : 0;
}

void ColorInputField::Fields(engine::FieldVisitor& v) {
  v("redInputField", redInputField);
  v("greenInputField", greenInputField);
  v("blueInputField", blueInputField);
}

void ColorInputField::OnCreate() {
  for (engine::InputField* field :
       {redInputField.Get(), greenInputField.Get(), blueInputField.Get()})
    if (field) field->onEndEdit.AddListener(this, &ColorInputField::Submitted);
  // Correcting comes first because the colour is read back from the entries' text: a typed 300
  // becomes "255" and then 1.0.
  ValidateAll();
  currentColor = glm::vec4(ColorEntryValue(redInputField.Get()) / 255.0f,
                           ColorEntryValue(greenInputField.Get()) / 255.0f,
                           ColorEntryValue(blueInputField.Get()) / 255.0f, 1.0f);
}

void ColorInputField::OnDestroy() {
  for (engine::InputField* field :
       {redInputField.Get(), greenInputField.Get(), blueInputField.Get()})
    if (field) field->onEndEdit.RemoveListener(this, &ColorInputField::Submitted);
}

void ColorInputField::ValidateAll() {
  ValidateColorEntry(redInputField.Get());
  ValidateColorEntry(greenInputField.Get());
  ValidateColorEntry(blueInputField.Get());
}

void ColorInputField::Submitted(std::string) {
  // Which entry was submitted does not matter: a valid entry stays as it is.
  ValidateAll();
  currentColor = glm::vec4(ColorEntryValue(redInputField.Get()) / 255.0f,
                           ColorEntryValue(greenInputField.Get()) / 255.0f,
                           ColorEntryValue(blueInputField.Get()) / 255.0f, 1.0f);
  // Sent after the colour is stored, because listeners receive this component and read
  // CurrentColor() from it.
  onColorChanged.Invoke(this);
}

}  // namespace game
