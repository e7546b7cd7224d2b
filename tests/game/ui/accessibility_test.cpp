// The accessibility options on the game's own screens: the settings' panel
// of switches, the left-handed layout and the larger text. Each option must
// change what it names and nothing else.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_event_system.h"
#include "game/core/accessibility_option.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/services/ad_manager.h"
#include "game/ui/large_text_scale.h"
#include "game/ui/left_handed_mirror.h"
#include "game/ui/localization_manager.h"
#include "game/ui/settings_menu_panel.h"
#include "tests/game/ui/game_ui_fixture.h"
#include "tests/support/scene_test.h"

namespace game {
namespace {

constexpr const char* kRows = "Settings/Dropdown/Body/Content/";
constexpr const char* kPanel = "Settings/AccessibilityPanel/";

class AccessibilityTest : public testing::GameUiScene {
 protected:
  AccessibilityTest() : GameUiScene("access") {}

  // The game's interface over its own assets, the in-game screen up.
  void Start() {
    ConnectEngine(MakeShippedAssetsDef());
    CreateLoadingScene();
    ASSERT_NO_FATAL_FAILURE(CreateGameUi());
    settings = engine->FindObjectOfType<SettingsMenuPanel>();
    ASSERT_NE(settings, nullptr);
  }
  void OpenSettings() {
    Press("Settings/SettingsButton");
    StepFrames(20);
    ASSERT_TRUE(settings->IsShown());
  }

  // Every widget shown now, by its object, with its screen rectangle.
  std::map<const engine::GameObject*, engine::ScreenRect> Rects() {
    StepFrames(1);
    std::map<const engine::GameObject*, engine::ScreenRect> out;
    for (engine::RectTransform* rect : engine->FindObjectsOfType<engine::RectTransform>())
      out[&rect->Owner()] = rect->GetScreenRect();
    return out;
  }
  // The nearest mirrored widget at or above the object, or nullptr.
  static const engine::GameObject* MirroredAncestor(const engine::GameObject* object) {
    for (const engine::Transform* t = &object->GetTransform(); t; t = t->Parent())
      if (t->Owner().GetComponent<LeftHandedMirror>()) return &t->Owner();
    return nullptr;
  }

  SettingsMenuPanel* settings = nullptr;
};

// The ACCESSIBILITY row opens a panel of five switches; each flips its own
// option in the save (and no other), raises one change, and its pills show
// the stored state. Closing the drop-down closes the panel.
TEST_F(AccessibilityTest, ThePanelsSwitchesEachTurnTheirOwnOptionOnAndOff) {
  Start();
  OpenSettings();
  EXPECT_FALSE(Shown("Settings/AccessibilityPanel"));
  Press(std::string(kRows) + "Accessibility");
  ASSERT_TRUE(Shown("Settings/AccessibilityPanel"));

  for (AccessibilityOption option : kAccessibilityOptions) {
    const std::string row = std::string(kPanel) + std::string(AccessibilityKey(option));
    SCOPED_TRACE(row);
    EXPECT_FALSE(Shown(row + "/On"));
    EXPECT_TRUE(Shown(row + "/Off"));
    const int changes = recorder.Count("onAccessibilityChanged");
    Press(row);
    EXPECT_EQ(recorder.Count("onAccessibilityChanged"), changes + 1);
    EXPECT_EQ(store->GetInt(AccessibilityKey(option), -1), 1);
    for (AccessibilityOption other : kAccessibilityOptions)
      EXPECT_EQ(save->Accessibility(other), other == option) << AccessibilityKey(other);
    EXPECT_TRUE(Shown(row + "/On"));
    EXPECT_FALSE(Shown(row + "/Off"));
    Press(row);
    EXPECT_FALSE(save->Accessibility(option));
    EXPECT_EQ(store->GetInt(AccessibilityKey(option), -1), 0);
    EXPECT_FALSE(Shown(row + "/On"));
  }

  Press(std::string(kPanel) + "Close");
  EXPECT_FALSE(Shown("Settings/AccessibilityPanel"));
  Press(std::string(kRows) + "Accessibility");
  Press("Settings/SettingsButton");
  StepFrames(20);
  EXPECT_FALSE(settings->IsShown());
  EXPECT_FALSE(Shown("Settings/AccessibilityPanel")) << "closed with the drop-down";
}

// A switch shows a state stored before the interface came up (a restart).
TEST_F(AccessibilityTest, TheSwitchesShowWhatTheSaveHolds) {
  Start();
  save->SetAccessibility(AccessibilityOption::HoldToPunch, true);
  OpenSettings();
  Press(std::string(kRows) + "Accessibility");
  StepFrames(1);
  EXPECT_TRUE(Shown(std::string(kPanel) + "HoldToPunch/On"));
  EXPECT_FALSE(Shown(std::string(kPanel) + "LargeText/On"));
}

// Left-handed: every marked widget stands mirrored about the screen's centre
// line with its size kept, whatever is inside it moves with it, and every
// other widget stays where it was. Off again, everything is back.
TEST_F(AccessibilityTest, LeftHandedMirrorsTheMarkedWidgetsAndMovesNothingElse) {
  Start();
  OpenSettings();  // the drop-down is one of the marked widgets
  const float width = engine->GetModule<engine::UiEventSystem>()->ScreenSize().x;
  const auto before = Rects();
  // Widgets that move by themselves (a pulsing hint) are left out, and so is
  // the coins' landing point, which follows the (mirrored) coin icon.
  std::set<const engine::GameObject*> moving;
  for (const auto& [object, rect] : before)
    if (object->Name() == "CoinTextPosition") moving.insert(object);
  for (const auto& [object, rect] : Rects())
    if (before.count(object) && (std::abs(rect.x - before.at(object).x) > 0.01f ||
                                 std::abs(rect.width - before.at(object).width) > 0.01f))
      moving.insert(object);
  std::set<std::string> mirrored;

  save->SetAccessibility(AccessibilityOption::LeftHanded, true);
  const auto after = Rects();
  for (const auto& [object, was] : before) {
    if (!object->ActiveInHierarchy() || !after.count(object) || moving.count(object)) continue;
    const engine::ScreenRect& now = after.at(object);
    SCOPED_TRACE(object->Name());
    EXPECT_NEAR(now.width, was.width, 0.01f);
    EXPECT_NEAR(now.y, was.y, 0.01f);
    const engine::GameObject* mark = MirroredAncestor(object);
    if (mark == object) {
      mirrored.insert(object->Name());
      EXPECT_NEAR(now.x + now.width * 0.5f, width - (was.x + was.width * 0.5f), 0.5f);
    } else if (!mark) {
      EXPECT_NEAR(now.x, was.x, 0.01f);
    } else {
      // Inside a mirrored widget: it keeps its place within it.
      const engine::ScreenRect& markWas = before.at(mark);
      const engine::ScreenRect& markNow = after.at(mark);
      EXPECT_NEAR(now.x - markNow.x, was.x - markWas.x, 0.5f);
    }
  }
  // The settings button and drop-down, the two shop buttons, the top bar's counters.
  for (const char* name :
       {"SettingsButton", "Dropdown", "CharacterButton", "FoodButton", "Level", "Coins"})
    EXPECT_TRUE(mirrored.count(name)) << name;
  EXPECT_GT(At("Settings/SettingsButton")->GetComponent<engine::RectTransform>()->GetScreenRect().x,
            width * 0.5f);

  save->SetAccessibility(AccessibilityOption::LeftHanded, false);
  const auto back = Rects();
  for (const auto& [object, was] : before) {
    if (!object->ActiveInHierarchy() || !back.count(object) || moving.count(object)) continue;
    EXPECT_NEAR(back.at(object).x, was.x, 0.01f) << object->Name();
  }
}

// Larger text: every text is drawn largeTextScale times its size, in the
// same rectangle; images are drawn as before. Off again, as authored.
TEST_F(AccessibilityTest, LargerTextScalesEveryTextAndNothingElse) {
  Start();
  OpenSettings();
  auto* scaler = engine->FindObjectOfType<LargeTextScale>();
  ASSERT_NE(scaler, nullptr);
  ASSERT_GT(scaler->largeTextScale, 1.0f);
  const auto before = engine::CollectUiDrawItems(*engine);

  save->SetAccessibility(AccessibilityOption::LargeText, true);
  const auto after = engine::CollectUiDrawItems(*engine);
  ASSERT_EQ(after.size(), before.size());
  const float width = engine->GetModule<engine::UiEventSystem>()->ScreenSize().x;
  int texts = 0;
  int clamped = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    const engine::UiDrawItem& was = before[i];
    const engine::UiDrawItem& now = after[i];
    ASSERT_EQ(now.graphic, was.graphic);
    if (was.kind != engine::UiDrawItem::Kind::Text) {
      EXPECT_EQ(now.fontSize, was.fontSize);
      EXPECT_FLOAT_EQ(now.rect.x, was.rect.x);
      EXPECT_FLOAT_EQ(now.rect.width, was.rect.width);
      continue;
    }
    ++texts;
    const float scale = scaler->largeTextScale;
    EXPECT_FLOAT_EQ(now.fontSize, was.fontSize * scale);
    // The box grows as much, so the lines break where they did, about the
    // point the alignment holds (a left-aligned label keeps its left edge),
    // but never past the screen's sides.
    const float hold = 0.5f * static_cast<float>(engine::AnchorColumn(was.alignment));
    const float at = was.rect.x + hold * was.rect.width;
    const float left = std::max(at - hold * was.rect.width * scale, 0.0f);
    const float right = std::min(at + (1.0f - hold) * was.rect.width * scale, width);
    EXPECT_NEAR(now.rect.x, left, 0.01f);
    EXPECT_NEAR(now.rect.x + now.rect.width, right, 0.01f);
    if (right - left < was.rect.width * scale - 0.01f) ++clamped;
  }
  EXPECT_GT(clamped, 0) << "a line as wide as the screen stays on it";
  EXPECT_GT(texts, 5);

  save->SetAccessibility(AccessibilityOption::LargeText, false);
  const auto back = engine::CollectUiDrawItems(*engine);
  ASSERT_EQ(back.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_FLOAT_EQ(back[i].fontSize, before[i].fontSize);
}

}  // namespace
}  // namespace game
