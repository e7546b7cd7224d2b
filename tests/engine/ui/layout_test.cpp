// Layout: anchors, pivots and stretching under different screens, canvas
// scaling, and the link between anchored positions and world positions.
#include <cmath>
#include <functional>

#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::ScreenRect;
using ui_test::RectDef;

void ExpectRectNear(const ScreenRect& got, const ScreenRect& want, const std::string& what) {
  constexpr float kTol = 0.01f;
  EXPECT_NEAR(got.x, want.x, kTol) << what;
  EXPECT_NEAR(got.y, want.y, kTol) << what;
  EXPECT_NEAR(got.width, want.width, kTol) << what;
  EXPECT_NEAR(got.height, want.height, kTol) << what;
}

class LayoutTest : public ui_test::UiTest {};

TEST_F(LayoutTest, AnchorsPivotsAndStretchFollowTheScreen) {
  // The canvas matches width: 1080 canvas units always span the screen.
  struct Screen {
    glm::vec2 pixels;
    float scale;       // pixels per canvas unit
    glm::vec2 canvas;  // canvas size in canvas units
  };
  const Screen screens[] = {
      {{1080, 1920}, 1.0f, {1080, 1920}},
      {{540, 1200}, 0.5f, {1080, 2400}},
      {{2160, 3240}, 2.0f, {1080, 1620}},
  };
  // Expected rectangle in canvas units from the top-left, given the canvas size.
  struct Case {
    const char* name;
    RectDef def;
    std::function<ScreenRect(glm::vec2 c)> expect;
  };
  const Case cases[] = {
      {"centred point",
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}},
       [](glm::vec2 c) {
         return ScreenRect{c.x / 2 - 100, c.y / 2 - 50, 200, 100};
       }},
      {"bottom-left corner",
       {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}},
       [](glm::vec2 c) {
         return ScreenRect{10, c.y - 70, 100, 50};
       }},
      {"top-right corner",
       {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}},
       [](glm::vec2 c) {
         return ScreenRect{c.x - 110, 20, 100, 50};
       }},
      {"pivot off centre",
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 1.0f}, {40, 0}, {200, 100}},
       [](glm::vec2 c) {
         return ScreenRect{c.x / 2 + 40 - 50, c.y / 2, 200, 100};
       }},
      {"full stretch",
       {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
       [](glm::vec2 c) {
         return ScreenRect{0, 0, c.x, c.y};
       }},
      {"stretch with margins",
       {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -100}},
       [](glm::vec2 c) {
         return ScreenRect{20, 50, c.x - 40, c.y - 100};
       }},
      {"top bar",
       {{0, 1}, {1, 1}, {0.5f, 1.0f}, {0, -30}, {0, 120}},
       [](glm::vec2 c) {
         return ScreenRect{0, 30, c.x, 120};
       }},
      {"left column",
       {{0, 0.25f}, {0, 0.75f}, {0, 0.5f}, {15, 0}, {80, 0}},
       [](glm::vec2 c) {
         return ScreenRect{15, c.y * 0.25f, 80, c.y * 0.5f};
       }},
  };

  engine::GameObject& canvas = MakeCanvas("UI");
  std::vector<engine::GameObject*> objects;
  for (const Case& k : cases) objects.push_back(&MakeRect(canvas, k.name, k.def));

  for (const Screen& s : screens) {
    ui->SetScreenSize(s.pixels);
    EXPECT_NEAR(canvas.GetComponent<engine::Canvas>()->EffectiveScale(), s.scale, 1e-5f);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      ScreenRect want = cases[i].expect(s.canvas);
      want = {want.x * s.scale, want.y * s.scale, want.width * s.scale, want.height * s.scale};
      ExpectRectNear(Rect(*objects[i]).GetScreenRect(), want,
                     std::string(cases[i].name) + " on " + std::to_string(int(s.pixels.x)) + "x" +
                         std::to_string(int(s.pixels.y)));
    }
  }
}

TEST_F(LayoutTest, NestedRectanglesLayOutInsideTheirParent) {
  engine::GameObject& canvas = MakeCanvas("UI");
  // A panel hanging from the top-left corner, and its right half.
  engine::GameObject& panel =
      MakeRect(canvas, "Panel", {{0, 1}, {0, 1}, {0, 1}, {100, -200}, {400, 300}});
  engine::GameObject& half =
      MakeRect(panel, "Half", {{0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  engine::GameObject& dot = MakeRect(half, "Dot", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {10, 10}});

  ExpectRectNear(Rect(half).GetScreenRect(), {300, 200, 200, 300}, "half");
  ExpectRectNear(Rect(dot).GetScreenRect(), {295, 495, 10, 10}, "dot at the half's bottom-left");

  // Growing the panel carries the stretched child and its point-anchored child along.
  Rect(panel).sizeDelta = {600, 300};
  ExpectRectNear(Rect(half).GetScreenRect(), {400, 200, 300, 300}, "half of the wider panel");
  ExpectRectNear(Rect(dot).GetScreenRect(), {395, 495, 10, 10}, "dot follows");
  EXPECT_EQ(Rect(half).AnchoredPosition(), glm::vec2(0.0f));
}

TEST_F(LayoutTest, ScaledAndRotatedElementsGiveTheirBounds) {
  engine::GameObject& canvas = MakeCanvas("UI");
  engine::GameObject& box =
      MakeRect(canvas, "Box", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}});
  box.GetTransform().SetLocalScale({2.0f, 2.0f, 1.0f});
  ExpectRectNear(Rect(box).GetScreenRect(), {340, 860, 400, 200}, "scaled about the pivot");

  box.GetTransform().SetLocalScale(glm::vec3(1.0f));
  box.GetTransform().SetLocalEuler({0, 0, 90});
  ExpectRectNear(Rect(box).GetScreenRect(), {490, 860, 100, 200}, "a quarter turn stands it up");
  // The pointer test uses the turned shape, not the old one.
  EXPECT_TRUE(Rect(box).ContainsScreenPoint({540, 870}));
  EXPECT_FALSE(Rect(box).ContainsScreenPoint({630, 960}));
}

TEST_F(LayoutTest, CanvasScaleFromReferenceResolution) {
  struct Case {
    glm::vec2 screen;
    float match;
    float scale;
  };
  const Case cases[] = {
      {{1080, 1920}, 0.5f, 1.0f},
      {{540, 960}, 0.5f, 0.5f},
      {{1080, 2400}, 0.0f, 1.0f},
      {{1080, 2400}, 1.0f, 1.25f},
      {{1080, 2400}, 0.5f, std::sqrt(1.25f)},
      {{2160, 1920}, 0.5f, std::sqrt(2.0f)},
      {{0, 0}, 0.5f, std::exp2(0.5f * (std::log2(1.0f / 1080) + std::log2(1.0f / 1920)))},
      {{1080, 2400}, std::nanf(""), 1.0f},  // a broken match value reads as width
  };
  for (const Case& k : cases)
    EXPECT_NEAR(engine::CanvasScaleFor(k.screen, {1080, 1920}, k.match), k.scale, 1e-5f)
        << k.screen.x << "x" << k.screen.y << " match " << k.match;

  engine::GameObject& o = MakeCanvas("UI");
  auto& canvas = *o.GetComponent<engine::Canvas>();
  ui->SetScreenSize({540, 960});
  canvas.scaleMode = engine::Canvas::ScaleMode::ConstantPixelSize;
  canvas.scaleFactor = 2.0f;
  EXPECT_EQ(canvas.Size(), glm::vec2(270, 480));
  EXPECT_EQ(Rect(o).Size(), glm::vec2(270, 480));
  canvas.scaleFactor = 0.0f;  // broken: one pixel per unit
  EXPECT_EQ(canvas.Size(), glm::vec2(540, 960));
}

TEST_F(LayoutTest, WorldPositionsAreScreenPixelsAndMovesReadBack) {
  ui->SetScreenSize({540, 960});  // half the reference: 0.5 pixels per unit
  engine::GameObject& canvas = MakeCanvas("UI");
  engine::GameObject& coin =
      MakeRect(canvas, "Coin", {{0, 0}, {0, 0}, {0, 0}, {100, 200}, {50, 50}});
  engine::Transform& t = coin.GetTransform();
  ui->Refresh();  // anchors were set after creation

  glm::vec3 world = t.Position();
  EXPECT_NEAR(world.x, 50.0f, 1e-3f);
  EXPECT_NEAR(world.y, 100.0f, 1e-3f);  // y up from the bottom of the screen

  // A move through the Transform (a tween, a fly-to) is the new anchored position.
  t.SetPosition({270.0f, 480.0f, 0.0f});
  EXPECT_NEAR(Rect(coin).AnchoredPosition().x, 540.0f, 1e-3f);
  EXPECT_NEAR(Rect(coin).AnchoredPosition().y, 960.0f, 1e-3f);
  ExpectRectNear(Rect(coin).GetScreenRect(), {270, 480 - 25, 25, 25}, "moved coin");

  // And an anchored position set in code moves the Transform at once.
  Rect(coin).SetAnchoredPosition3D({0, 0, 5});
  EXPECT_NEAR(t.Position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(t.LocalPosition().z, 5.0f, 1e-6f);

  // The screen changes: the anchored position stays, the world position follows.
  Rect(coin).SetAnchoredPosition({100, 200});
  ui->SetScreenSize({1080, 1920});
  engine->Step(1.0f / 60.0f);
  EXPECT_NEAR(t.Position().x, 100.0f, 1e-3f);
  EXPECT_EQ(Rect(coin).AnchoredPosition(), glm::vec2(100, 200));
}

TEST_F(LayoutTest, OffsetsEditTheEdgesOfAStretchedRectangle) {
  engine::GameObject& canvas = MakeCanvas("UI");
  engine::GameObject& panel =
      MakeRect(canvas, "Panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  Rect(panel).SetOffsetMin({20, 30});
  Rect(panel).SetOffsetMax({-40, -50});
  EXPECT_EQ(Rect(panel).OffsetMin(), glm::vec2(20, 30));
  EXPECT_EQ(Rect(panel).OffsetMax(), glm::vec2(-40, -50));
  ExpectRectNear(Rect(panel).GetScreenRect(), {20, 50, 1080 - 60, 1920 - 80}, "inset panel");
}

TEST_F(LayoutTest, AnElementUnderAPlainObjectKeepsItsTransformPosition) {
  // A world-space bar above a character: its Transform places it.
  engine::GameObject& character = engine->CreateGameObject("Character");
  engine::GameObject& bar = engine->CreateGameObject("Bar", &character);
  bar.GetTransform().SetLocalPosition({0.0f, 2.0f, 0.0f});
  auto& rt = bar.AddComponent<engine::RectTransform>();
  rt.sizeDelta = {1.5f, 0.2f};
  auto& canvas = bar.AddComponent<engine::Canvas>();
  canvas.renderMode = engine::Canvas::RenderMode::WorldSpace;

  EXPECT_EQ(rt.Size(), glm::vec2(1.5f, 0.2f));
  EXPECT_EQ(bar.GetTransform().LocalPosition(), glm::vec3(0.0f, 2.0f, 0.0f));
  EXPECT_EQ(rt.AnchoredPosition(), glm::vec2(0.0f, 2.0f));
}

// The frame's own refresh (nothing here asks a RectTransform, which would lay
// out its chain on demand): what moved or grew carries its children along,
// and every widget below an active branch shows whether it can be used.
TEST_F(LayoutTest, TheFramesRefreshRelaysChildrenAndTintsWidgetsBelowActiveBranches) {
  engine::GameObject& canvas = MakeCanvas("UI");
  engine::GameObject& panel =
      MakeRect(canvas, "Panel", {{0, 1}, {0, 1}, {0, 1}, {100, -200}, {400, 300}});
  engine::GameObject& half =
      MakeRect(panel, "Half", {{0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  engine::GameObject& locked = MakeRect(half, "Locked");
  auto& group = locked.AddComponent<engine::CanvasGroup>();
  engine::Button& button = MakeButton(locked, "Play");
  engine::GameObject& hidden = MakeRect(canvas, "Hidden");
  engine::Button& unseen = MakeButton(hidden, "Unseen");
  hidden.SetActive(false);
  auto frame = [this] { engine->Step(1.0f / 60.0f); };
  auto tint = [](engine::Button& b) { return b.GetComponent<engine::Graphic>()->TintColor(); };
  auto world = [](engine::GameObject& o) { return glm::vec2(o.GetTransform().Position()); };

  frame();
  EXPECT_EQ(world(half), glm::vec2(400, 1570)) << "the right half of the panel";

  Rect(panel).sizeDelta = {600, 300};
  frame();
  EXPECT_EQ(world(half), glm::vec2(550, 1570)) << "the half of the wider panel";
  EXPECT_EQ(world(button.Owner()), glm::vec2(550, 1570));

  Rect(panel).SetAnchoredPosition({200, -300});
  frame();
  EXPECT_EQ(world(button.Owner()), glm::vec2(650, 1470)) << "the moved panel carries its widgets";

  const glm::vec4 untouched{0.1f, 0.2f, 0.3f, 1.0f};
  unseen.GetComponent<engine::Graphic>()->SetTintColor(untouched);
  group.interactable = false;
  frame();
  EXPECT_EQ(tint(button), button.colors.disabledColor);
  EXPECT_EQ(tint(unseen), untouched) << "an inactive branch is left alone";

  group.interactable = true;
  frame();
  EXPECT_EQ(tint(button), button.colors.normalColor);
}

}  // namespace
