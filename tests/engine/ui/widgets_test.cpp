// Toggle and input field behaviour.
#include "tests/engine/ui/ui_fixture.h"

namespace {

using ui_test::RectDef;

// Places a rect by its centre, measured from the parent's top-left corner with y going down, as
// tap points are. Both anchors sit at the top left (0, 1) and y is negated because anchored y
// grows upwards: {200, 200} becomes {200, -200}, and a tap at {200, 200} lands on it.
RectDef At(glm::vec2 centreFromTopLeft, glm::vec2 size) {
  return {{0, 1}, {0, 1}, {0.5f, 0.5f}, {centreFromTopLeft.x, -centreFromTopLeft.y}, size};
}

class WidgetsTest : public ui_test::UiTest {};

TEST_F(WidgetsTest, ToggleFlipsOnClickAndReportsChangesOnly) {
  engine::GameObject& canvas = MakeCanvas("UI");
  engine::GameObject& o = MakeRect(canvas, "Sound", At({200, 200}, {120, 120}));
  o.AddComponent<engine::Image>();
  auto& toggle = o.AddComponent<engine::Toggle>();
  engine::Image& check = MakeImage(o, "Check", {});
  // The check lies over the middle of the toggle, exactly where the tap goes. Taking it out of
  // raycasts lets the toggle's own image receive the tap.
  check.raycastTarget = false;
  toggle.graphic = &check;
  std::vector<bool> changes;
  toggle.onValueChanged.AddListener(nullptr, [&](bool on) { changes.push_back(on); });

  ui->Refresh();
  EXPECT_EQ(check.DrivenAlpha(), 0.0f);  // off: no check mark

  EXPECT_EQ(engine::PressButton(*ui, "UI/Sound"), engine::PressResult::Clicked);
  EXPECT_TRUE(toggle.IsOn());
  EXPECT_EQ(check.DrivenAlpha(), 1.0f);
  ui->Tap({200, 200});
  EXPECT_FALSE(toggle.IsOn());

  toggle.SetIsOn(false);  // no change, no event
  toggle.SetIsOnWithoutNotify(true);
  // The two entries come from the button press and the tap. Neither setter adds one: the first
  // repeats the current value and the second is the silent variant.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));

  toggle.interactable = false;
  ui->Tap({200, 200});
  // The silent setter left the toggle on, so a tap that got through would show here as off and as
  // a third change.
  EXPECT_TRUE(toggle.IsOn());
  EXPECT_EQ(changes.size(), 2u);
}

class InputFieldTest : public ui_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    engine::GameObject& canvas = MakeCanvas("UI");
    engine::GameObject& o = MakeRect(canvas, "Name", At({540, 400}, {600, 100}));
    o.AddComponent<engine::Image>();
    label = &MakeRect(o, "Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}})
                 .AddComponent<engine::Text>();
    hint = &MakeRect(o, "Hint", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}})
                .AddComponent<engine::Text>();
    hint->text = "Your name";
    field = &o.AddComponent<engine::InputField>();
    field->textComponent = label;
    field->placeholder = hint;
    field->onValueChanged.AddListener(nullptr, [this](std::string t) { values.push_back(t); });
    field->onEndEdit.AddListener(nullptr, [this](std::string t) { ended.push_back(t); });
    // A second raycast target well below the field, which spans y 350 to 450 while this one spans
    // 1100 to 1300. Tapping it is a press on something other than the field.
    MakeImage(canvas, "Elsewhere", At({540, 1200}, {200, 200}));
  }
  engine::InputField* field = nullptr;
  engine::Text* label = nullptr;
  engine::Text* hint = nullptr;
  std::vector<std::string> values;
  std::vector<std::string> ended;
};

TEST_F(InputFieldTest, TypingGoesToTheFocusedFieldAndAPressElsewhereEndsTheEdit) {
  ui->TypeText("lost");  // nothing focused yet
  EXPECT_EQ(field->GetText(), "");

  ui->Tap({540, 400});
  EXPECT_TRUE(field->IsFocused());
  ui->TypeText("Mo");
  ui->TypeText("n");
  EXPECT_EQ(field->GetText(), "Mon");
  EXPECT_EQ(label->text, "Mon");
  EXPECT_EQ(hint->DrivenAlpha(), 0.0f);
  // Each TypeText call reports once with the whole text so far, not once per character.
  EXPECT_EQ(values, (std::vector<std::string>{"Mo", "Mon"}));

  ui->Tap({540, 400});  // pressing the field again keeps the edit going
  EXPECT_TRUE(ended.empty());
  ui->Tap({540, 1200});
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"Mon"}));
  ui->TypeText("x");
  EXPECT_EQ(field->GetText(), "Mon");

  ui->Tap({540, 400});
  ui->Backspace();
  ui->Backspace();
  ui->Backspace();
  ui->Backspace();  // nothing left: no event
  EXPECT_EQ(hint->DrivenAlpha(), 1.0f);
  ui->Submit();
  EXPECT_EQ(ended, (std::vector<std::string>{"Mon", ""}));
  // Two typings and three backspaces. The fourth backspace finds the text empty and reports
  // nothing, and focusing or submitting does not count as a change.
  EXPECT_EQ(values.size(), 5u);
}

TEST_F(InputFieldTest, TypedTextIsCleanedAndLimitedInCodePoints) {
  struct Case {
    const char* name;
    int limit;
    std::vector<std::string> typed;
    std::string expect;
  };
  // A limit of 0 means no limit. Some literals are split in two because a hex escape takes in
  // every hex digit that follows: "\x7fd" would be one escape instead of the control character and
  // a d.
  const Case cases[] = {
      {"Chinese round trip", 0, {"怪兽", "大王"}, "怪兽大王"},
      {"limit counts code points", 3, {"怪兽大王"}, "怪兽大"},
      {"limit across typings", 3, {"ab", "怪兽"}, "ab怪"},
      {"control characters",
       0,
       {"a\tb\nc\x7f"
        "d\r"},
       "abcd"},
      {"broken bytes dropped",
       0,
       {"a\xff"
        "b\xc3"
        "c\xe6\x80"},
       "abc"},
      {"overlong and surrogate", 0, {"x\xc0\xafy\xed\xa0\x80z"}, "xyz"},
      {"emoji kept whole",
       2,
       {"\xf0\x9f\x98\x80"
        "ok"},
       "\xf0\x9f\x98\x80o"},
  };
  for (const Case& k : cases) {
    field->characterLimit = k.limit;
    // All cases share one field, so the text left by the previous case is cleared first; otherwise
    // it would count towards the new limit. Focus is needed because TypeText goes to the focused
    // field.
    field->SetTextWithoutNotify("");
    field->Focus();
    for (const std::string& t : k.typed) ui->TypeText(t);
    EXPECT_EQ(field->GetText(), k.expect) << k.name;
  }

  // Backspace takes a whole code point, never half of one.
  field->characterLimit = 0;
  // Each of these characters is three bytes in UTF-8, so removing a single byte would leave a
  // broken sequence behind.
  field->SetTextWithoutNotify("怪兽");
  field->Backspace();
  EXPECT_EQ(field->GetText(), "怪");
  // Text set by code is cleaned the same way.
  field->SetText("名\x01字");
  EXPECT_EQ(field->GetText(), "名字");
}

TEST_F(InputFieldTest, ANonInteractableFieldTakesNoFocusOrText) {
  field->interactable = false;
  ui->Tap({540, 400});
  EXPECT_FALSE(field->IsFocused());
  // Type is called on the field itself and not through the event system, so the refusal has to
  // come from the field and not from missing focus.
  field->Type("abc");
  EXPECT_EQ(field->GetText(), "");

  // Disabling the focused field ends its edit.
  field->interactable = true;
  field->Focus();
  ui->TypeText("ok");
  // Deactivating the object must both clear the event system's focus and report the end of the
  // edit with the text typed so far.
  field->Owner().SetActive(false);
  EXPECT_EQ(ui->FocusedInputField(), nullptr);
  EXPECT_EQ(ended, (std::vector<std::string>{"ok"}));
}

}  // namespace
