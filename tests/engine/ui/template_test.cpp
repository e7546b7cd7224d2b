// A widget tree authored as a template: loading, pressing and the draw list.
#include <filesystem>
#include <fstream>

#include "engine/assets/assets.h"
#include "engine/assets/templates.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::UiDrawItem;

// Offsets and sizes are in canvas units of the 1080 x 1920 reference. The toggle's "graphic" path
// starts below the root ("Panel/Sound/Check"), while the tests' own look-ups start with "Menu".
// Panel has a group and a mask but no graphic, so it yields no draw item of its own. The
// fillAmount of 1.5 is out of range on purpose, to test the clamp.
constexpr const char* kMenu = R"({
  "name": "Menu",
  "components": [
    {"type": "RectTransform"},
    {"type": "Canvas", "sortOrder": 1, "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0}
  ],
  "children": [
    {"name": "Background", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Image", "color": "#2060C0", "raycastTarget": false}]},
    {"name": "Panel", "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
       "anchoredPosition": [0, 100], "sizeDelta": [800, 400]},
      {"type": "CanvasGroup", "alpha": 0.5},
      {"type": "RectMask"}],
     "children": [
      {"name": "Play", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, 50], "sizeDelta": [400, 150]},
        {"type": "Image", "sprite": "button_green", "cornerRadius": 30},
        {"type": "Button", "colors": {"pressedColor": "#808080"}}],
       "children": [
        {"name": "Label", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Text", "text": "开始", "fontSize": 60, "alignment": "UpperRight",
           "color": "#FFEE00"}]}]},
      {"name": "Sound", "components": [
        {"type": "RectTransform", "anchoredPosition": [300, -120], "sizeDelta": [100, 100]},
        {"type": "Image"},
        {"type": "Toggle", "isOn": true, "graphic": "Panel/Sound/Check"}],
       "children": [
        {"name": "Check", "components": [
          {"type": "RectTransform"},
          {"type": "Image", "raycastTarget": false, "fillMethod": "Radial360", "fillOrigin": 2,
           "fillAmount": 1.5}]}]}]}]
})";

// Writes kMenu to a scratch directory and loads it through real Assets and Templates modules, so
// each test runs the path from JSON text to live widgets.
class TemplateTest : public ui_test::UiTest {
 protected:
  // The base SetUp comes first because engine and ui are used right after it. The ofstream is a
  // temporary, so the file is flushed and closed at the end of that statement, before a test reads
  // it. Assets must exist before Templates, which takes a reference to it.
  void SetUp() override {
    UiTest::SetUp();
    root = scratch.Path();
    fs::create_directories(root / "templates/ui");
    std::ofstream(root / "templates/ui/menu.json") << kMenu;
    assets = &engine->SetModule(std::make_shared<engine::Assets>(root, engine->GetLog()));
    templates = &engine->SetModule(std::make_shared<engine::Templates>(*engine, *assets));
    ui->SetScreenSize({540, 960});  // half the reference: 0.5 pixels per canvas unit
  }
  // Compares the error count before and after, so a menu that is created but logs a bad field or
  // path also fails. The checks don't stop the test: the result can still be null.
  engine::GameObject* LoadMenu() {
    int errorsBefore = engine->GetLog().ErrorCount();
    engine::GameObject* menu = templates->Instantiate("templates/ui/menu");
    EXPECT_NE(menu, nullptr);
    EXPECT_EQ(engine->GetLog().ErrorCount(), errorsBefore);
    return menu;
  }

  // Returns the first item whose object has this name, or null if none is drawn. The pointer is
  // into the vector, so it must be looked up again after items is reassigned.
  static const UiDrawItem* ItemOf(const std::vector<UiDrawItem>& items, const std::string& name) {
    for (const UiDrawItem& item : items)
      if (item.object->Name() == name) return &item;
    return nullptr;
  }

  test_support::ScratchDir scratch{"ui"};
  fs::path root;
  // Not owned: both point at modules handed to the engine in SetUp.
  engine::Assets* assets = nullptr;
  engine::Templates* templates = nullptr;
};

TEST_F(TemplateTest, AMenuFromATemplateIsPressedLikeAPlayerWould) {
  engine::GameObject* menu = LoadMenu();
  ASSERT_NE(menu, nullptr);
  auto* play = engine::FindButton(*engine, "Menu/Panel/Play");
  auto* sound = engine::FindWidget<engine::Toggle>(*engine, "Menu/Panel/Sound");
  ASSERT_NE(play, nullptr);
  ASSERT_NE(sound, nullptr);
  // Hex 80 is 128, and a colour written without alpha gets alpha 1.
  EXPECT_EQ(play->colors.pressedColor, glm::vec4(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1));
  EXPECT_TRUE(sound->IsOn());

  // Laid out before the first frame.
  ScreenRectNear(Rect(*play).GetScreenRect(), {170, 747.5f, 200, 75});

  int plays = 0;
  play->onClick.AddListener(nullptr, [&] { ++plays; });
  std::vector<bool> sounds;
  sound->onValueChanged.AddListener(nullptr, [&](bool on) { sounds.push_back(on); });

  // The label on top hands the tap to the button.
  EXPECT_EQ(HitName(Rect(*play).GetScreenRect().Center()), "Label");
  EXPECT_EQ(engine::PressButton(*ui, "Menu/Panel/Play"), engine::PressResult::Clicked);
  // PressButton works on a Toggle too. Sound starts on, so its one press reports a single false.
  EXPECT_EQ(engine::PressButton(*ui, "Menu/Panel/Sound"), engine::PressResult::Clicked);
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(sounds, (std::vector<bool>{false}));

  // A copy of the tree is wired inside itself.
  engine::GameObject* copy = templates->Clone(*menu);
  ASSERT_NE(copy, nullptr);
  auto* copyToggle = copy->Find("Panel/Sound")->GetComponent<engine::Toggle>();
  // The path is resolved within the copy: a graphic still pointing at the first menu's Check would
  // make one toggle drive the other's mark.
  EXPECT_EQ(copyToggle->graphic.Get(),
            copy->Find("Panel/Sound/Check")->GetComponent<engine::Image>());
}

TEST_F(TemplateTest, TheDrawListCarriesWhatTheRendererNeeds) {
  LoadMenu();
  // A canvas below the menu, made later, and a world-space label.
  engine::GameObject& overlay = MakeCanvas("Overlay", 0);
  MakeImage(overlay, "Under", {});
  engine::GameObject& bar = engine->CreateGameObject("Bar");
  bar.GetTransform().SetLocalPosition({0, 3, 0});
  bar.GetTransform().SetLocalScale(glm::vec3(0.01f));
  bar.AddComponent<engine::RectTransform>().sizeDelta = {200, 40};
  bar.AddComponent<engine::Canvas>().renderMode = engine::Canvas::RenderMode::WorldSpace;
  bar.AddComponent<engine::Text>().text = "x2";

  auto items = engine::CollectUiDrawItems(*engine);
  std::vector<std::string> order;
  for (const UiDrawItem& item : items) order.push_back(item.object->Name());
  // The world-space canvas comes first, then screen canvases by sort order: Overlay (0) before
  // Menu (1), though it was made later. Inside a canvas, parents come before their children.
  EXPECT_EQ(order, (std::vector<std::string>{"Bar", "Under", "Background", "Play", "Label", "Sound",
                                             "Check"}));

  const UiDrawItem* world = ItemOf(items, "Bar");
  EXPECT_EQ(world->space, engine::UiSpace::World);
  EXPECT_NEAR(world->fontSize, 36.0f * 0.01f, 1e-6f);
  // 200 x 40 units at scale 0.01 make 2 x 0.4, centred on (0, 3): left is 0 - 1, top is 3 + 0.2.
  EXPECT_NEAR(world->corners[0].x, -1.0f, 1e-5f);  // top-left, in world units
  EXPECT_NEAR(world->corners[0].y, 3.2f, 1e-5f);

  const UiDrawItem* background = ItemOf(items, "Background");
  EXPECT_EQ(background->space, engine::UiSpace::Screen);
  EXPECT_EQ(background->color, glm::vec4(0x20 / 255.0f, 0x60 / 255.0f, 0xC0 / 255.0f, 1.0f));
  ScreenRectNear(background->rect, {0, 0, 540, 960});
  // The mask is on Panel, a sibling, so it doesn't reach the background.
  EXPECT_FALSE(background->clipped);

  const UiDrawItem* play = ItemOf(items, "Play");
  EXPECT_EQ(play->kind, UiDrawItem::Kind::Image);
  EXPECT_EQ(play->sprite, "button_green");
  EXPECT_NEAR(play->color.a, 0.5f, 1e-6f);  // the panel's group
  // Lengths are scaled to pixels as well: 30 units x 0.5.
  EXPECT_NEAR(play->cornerRadius, 15.0f, 1e-4f);
  // Panel spans 100 to 500 units above the bottom, so its centre is at 300 and Play's at 350.
  // Play's top edge is then 425 up, or 1920 - 425 = 1495 down, which is 747.5 pixels.
  ScreenRectNear(play->rect, {170, 747.5f, 200, 75});
  EXPECT_TRUE(play->clipped);
  // The clip is the panel's rectangle, not Play's: left (1080 - 800) / 2 = 140 units, top 1920 -
  // 500 = 1420, both halved.
  ScreenRectNear(play->clip, {70, 710, 400, 200});
  EXPECT_NEAR(play->corners[2].x, 370.0f, 1e-3f);  // bottom-right, in pixels, y down
  EXPECT_NEAR(play->corners[2].y, 822.5f, 1e-3f);

  const UiDrawItem* label = ItemOf(items, "Label");
  EXPECT_EQ(label->kind, UiDrawItem::Kind::Text);
  EXPECT_EQ(label->text, "开始");
  EXPECT_NEAR(label->fontSize, 30.0f, 1e-4f);
  EXPECT_EQ(label->alignment, engine::TextAnchor::UpperRight);
  EXPECT_EQ(engine::AnchorColumn(label->alignment), 2);
  EXPECT_EQ(engine::AnchorRow(label->alignment), 0);
  EXPECT_NEAR(label->color.g, 0xEE / 255.0f, 1e-6f);

  const UiDrawItem* check = ItemOf(items, "Check");
  EXPECT_EQ(check->fillMethod, engine::Image::FillMethod::Radial360);
  EXPECT_EQ(check->fillOrigin, 2);
  EXPECT_EQ(check->fillAmount, 1.0f);  // clamped

  // The pressed tint shows while the finger is down; the check mark goes with the toggle.
  auto* playButton = engine::FindButton(*engine, "Menu/Panel/Play");
  // The centre is (270, 785) in pixels. The label lies there, so the press reaches the button by
  // bubbling up.
  glm::vec2 centre = Rect(*playButton).GetScreenRect().Center();
  ui->HandlePointer(engine::PointerAction::Down, centre);
  items = engine::CollectUiDrawItems(*engine);
  EXPECT_NEAR(ItemOf(items, "Play")->color.r, 128 / 255.0f, 1e-6f);
  ui->HandlePointer(engine::PointerAction::Up, centre);
  engine::PressButton(*ui, "Menu/Panel/Sound");
  items = engine::CollectUiDrawItems(*engine);
  // The toggle is off now, and its graphic leaves the list altogether instead of staying with zero
  // alpha.
  EXPECT_EQ(ItemOf(items, "Check"), nullptr);
  EXPECT_NEAR(ItemOf(items, "Play")->color.r, 1.0f, 1e-6f);

  // A new screen size relays the whole tree.
  ui->SetScreenSize({1080, 1920});
  items = engine::CollectUiDrawItems(*engine);
  // The scale is now 1, so each number is twice the one checked at half size.
  ScreenRectNear(ItemOf(items, "Play")->rect, {340, 1495, 400, 150});
}

}  // namespace
