#pragma once
// InputField: a one-line text entry.
//
// A click focuses it (the UiEventSystem holds the focus); typed text arrives
// through UiEventSystem::TypeText or Type() here. Typed and set text is kept
// as valid UTF-8 without control characters, and no longer than
// characterLimit code points (0: no limit). Editing ends on Submit (Enter),
// on a press anywhere else, or on EndEdit(); onEndEdit then gets the text.
// The field shows its text in textComponent and its placeholder graphic only
// while the text is empty.
#include <string>
#include <string_view>

#include "engine/core/event_wrapper.h"
#include "engine/ui/selectable.h"

namespace engine {

class Text;

class InputField : public Selectable {
 public:
  int characterLimit = 0;
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  EventWrapper<std::string> onValueChanged;
  EventWrapper<std::string> onEndEdit;

  void Fields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnPointerClick(const PointerEvent& e) override;
  void OnDisable() override;
  void RefreshVisuals() override;

  const std::string& GetText() const { return text_; }
  // Cleans the text as typed text is; invokes onValueChanged when it changes.
  void SetText(std::string_view utf8);
  void SetTextWithoutNotify(std::string_view utf8);

  bool IsFocused() const;
  // Takes the focus (ending another field's edit). Ignored while not interactable.
  void Focus();
  // Appends typed text; ignored while not interactable.
  void Type(std::string_view utf8);
  // Removes the last code point.
  void Backspace();
  // Gives up the focus and invokes onEndEdit with the text.
  void EndEdit();

 private:
  std::string text_;
};

// Valid UTF-8 of `text` without control characters, at most `limit` code
// points (0: any); invalid bytes are dropped.
std::string CleanTypedText(std::string_view text, int limit);
// Code points in valid UTF-8.
int CodePointCount(std::string_view utf8);

}  // namespace engine
