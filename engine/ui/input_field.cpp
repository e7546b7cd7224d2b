/*
 * Holds one line of cleaned text and shows it through a label and a placeholder graphic. Text
 * entering at creation, through SetText or through Type passes CleanTypedText, and Backspace and
 * CodePointCount rely on the valid UTF-8 it leaves. Focus is not stored here: the UiEventSystem
 * holds it, and IsFocused, Focus and EndEdit go through that module.
 */
#include "engine/ui/input_field.h"

#include <cstdint>

#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event_system.h"

namespace engine {

namespace {

// Decodes one code point at `i`; returns its byte length, 0 for a bad lead or
// continuation byte (skip one byte), or -len for a well-formed but forbidden
// sequence (overlong, surrogate, beyond U+10FFFF; skip it whole).
int DecodeAt(std::string_view s, std::size_t i, std::uint32_t& cp) {
  auto c = static_cast<unsigned char>(s[i]);
  int len = c < 0x80             ? 1
            : (c & 0xE0) == 0xC0 ? 2
            : (c & 0xF0) == 0xE0 ? 3
            : (c & 0xF8) == 0xF0 ? 4
                                 : 0;
  // A sequence cut off by the end of the text counts as bad, which also keeps the loop below from
  // reading past the view.
  if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) return 0;
  static constexpr std::uint32_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  // Indexed by length. C0 80 decodes to 0, below the 0x80 a two-byte form must reach, so it
  // returns -2; ED A0 80 gives the surrogate 0xD800 and returns -3.
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  cp = c & kLeadMask[len];
  for (int k = 1; k < len; ++k) {
    auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  if (cp < kSmallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -len;
  return len;
}

// Newline and tab count as control characters too, so pasted lines run together into one.
bool IsControl(std::uint32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
}

}  // namespace

std::string CleanTypedText(std::string_view text, int limit) {
  std::string out;
  int count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::uint32_t cp = 0;
    int len = DecodeAt(text, i, cp);
    // Stepping a single byte saves what follows a broken sequence: in E2 82 41 the first two bytes
    // are dropped one by one and the letter A is kept.
    if (len == 0) {
      ++i;
      continue;
    }
    if (len < 0) {
      i += static_cast<std::size_t>(-len);
      continue;
    }
    if (!IsControl(cp)) {
      if (limit > 0 && count >= limit) break;
      out.append(text.substr(i, static_cast<std::size_t>(len)));
      ++count;
    }
    i += static_cast<std::size_t>(len);
  }
  return out;
}

int CodePointCount(std::string_view utf8) {
  int n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

void InputField::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v("text", text_);
  v("characterLimit", characterLimit);
  v("textComponent", textComponent);
  v("placeholder", placeholder);
}

void InputField::OnCreate() {
  text_ = CleanTypedText(text_, characterLimit);
  RefreshVisuals();
}

void InputField::OnPointerClick(const PointerEvent&) {
  Focus();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  if (IsFocused()) EndEdit();
}

void InputField::RefreshVisuals() {
  Selectable::RefreshVisuals();
  if (Text* label = textComponent.Get(); label && label->text != text_) label->text = text_;
  if (Graphic* hint = placeholder.Get()) hint->SetDrivenAlpha(text_.empty() ? 1.0f : 0.0f);
}

void InputField::SetText(std::string_view utf8) {
  std::string before = text_;
  SetTextWithoutNotify(utf8);
  if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string_view utf8) {
  text_ = CleanTypedText(utf8, characterLimit);
  RefreshVisuals();
}

bool InputField::IsFocused() const {
  const auto* ui = GetEngine().GetModule<UiEventSystem>();
  return ui && ui->FocusedInputField() == this;
}

void InputField::Focus() {
  if (!IsInteractable()) return;
  if (auto* ui = GetEngine().GetModule<UiEventSystem>()) ui->SetFocus(this);
}

void InputField::Type(std::string_view utf8) {
  if (!IsInteractable()) return;
  int room = 0;  // code points still allowed; 0 is no limit
  if (characterLimit > 0) {
    room = characterLimit - CodePointCount(text_);
    // A full field has to stop here, since a room of 0 would tell CleanTypedText there is no
    // limit. With a limit of 5 and 3 code points held, room is 2.
    if (room <= 0) return;
  }
  std::string added = CleanTypedText(utf8, room);
  if (added.empty()) return;
  text_ += added;
  RefreshVisuals();
  onValueChanged.Invoke(text_);
}

void InputField::Backspace() {
  if (!IsInteractable() || text_.empty()) return;
  // Steps back over continuation bytes to the lead byte, so the two bytes C3 A9 go together.
  std::size_t end = text_.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
  text_.erase(end);
  RefreshVisuals();
  onValueChanged.Invoke(text_);
}

// While focused this only drops the focus; the call back then finds IsFocused() false and invokes
// onEndEdit. Called on an unfocused field it invokes onEndEdit at once, hence the check in
// OnDisable.
void InputField::EndEdit() {
  if (IsFocused()) {
    // The event system lets go of the focus and calls back here.
    GetEngine().GetModule<UiEventSystem>()->ClearFocus();
    return;
  }
  onEndEdit.Invoke(text_);
}

}  // namespace engine
