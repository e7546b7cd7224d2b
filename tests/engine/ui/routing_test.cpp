// Pointer routing: the top-most widget that takes the pointer, bubbling,
// CanvasGroups, clicks, drags and "is the pointer over UI".
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::PointerAction;
using ui_test::PointerRecorder;
using ui_test::RectDef;

RectDef At(glm::vec2 centreFromTopLeft, glm::vec2 size) {
  // Canvas 1080 x 1920 at scale 1; anchored to the top-left.
  return {{0, 1}, {0, 1}, {0.5f, 0.5f}, {centreFromTopLeft.x, -centreFromTopLeft.y}, size};
}

class RoutingTest : public ui_test::UiTest {};

TEST_F(RoutingTest, TheTopMostTargetUnderThePointerIsHit) {
  engine::GameObject& back = MakeCanvas("Back", 0);
  engine::GameObject& front = MakeCanvas("Front", 5);
  // Made after Front but drawn below it: sort order, not creation order, decides.
  engine::GameObject& middle = MakeCanvas("Middle", 2);
  // A camera canvas lies under every overlay, whatever its sort order.
  engine::GameObject& behind = MakeCanvas("Behind", 10);
  behind.GetComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::ScreenSpaceCamera;

  MakeImage(back, "Wide", At({300, 300}, {400, 400}));
  engine::Image& a = MakeImage(back, "A", At({200, 200}, {200, 200}));
  MakeImage(a.Owner(), "AChild",
            {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 50}});  // A's bottom-left corner
  MakeImage(back, "B", At({280, 280}, {200, 200}));       // later sibling over A
  MakeImage(back, "Ghost", At({300, 300}, {100, 100})).raycastTarget = false;
  MakeImage(back, "Hidden", At({450, 450}, {60, 60})).Owner().SetActive(false);
  MakeImage(back, "Off", At({150, 450}, {60, 60})).SetEnabled(false);
  MakeImage(middle, "MiddleBox", At({800, 800}, {100, 100}));
  MakeImage(front, "FrontBox", At({820, 820}, {100, 100}));
  MakeImage(behind, "CameraBox", At({100, 1700}, {100, 100}));
  MakeImage(back, "Floor", At({100, 1700}, {100, 100}));
  MakeImage(behind, "CameraOnly", At({300, 1700}, {100, 100}));
  // A masked child reaches outside its mask; the part outside is not hit.
  engine::GameObject& mask = MakeRect(back, "Mask", At({700, 300}, {100, 100}));
  mask.AddComponent<engine::RectMask>();
  MakeImage(mask, "Masked", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100}});

  struct Case {
    glm::vec2 point;
    const char* hit;
  };
  const Case cases[] = {
      {{150, 150}, "A"},          // only A
      {{220, 220}, "B"},          // A and B overlap: the later sibling
      {{120, 290}, "AChild"},     // a child is above its parent
      {{300, 300}, "B"},          // Ghost lets the pointer through
      {{450, 450}, "Wide"},       // an inactive object is passed over
      {{150, 450}, "Wide"},       // and so is a disabled graphic
      {{760, 760}, "MiddleBox"},  // canvases by sort order
      {{830, 830}, "FrontBox"},
      {{100, 1700}, "Floor"},
      {{300, 1700}, "CameraOnly"},
      {{700, 300}, "Masked"},
      {{620, 300}, ""},  // the masked image reaches here, the mask does
                         // not
      {{1000, 1800}, ""},
  };
  for (const Case& k : cases) EXPECT_EQ(HitName(k.point), k.hit) << k.point.x << "," << k.point.y;

  auto all = ui->RaycastAll({220, 220});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].object->Name(), "B");
  EXPECT_EQ(all[1].object->Name(), "A");
  EXPECT_EQ(all[2].object->Name(), "Wide");
}

TEST_F(RoutingTest, EventsBubbleToTheNearestHandlerAndUpGoesWhereDownWent) {
  std::vector<std::string> log;
  engine::GameObject& canvas = MakeCanvas("UI");
  engine::GameObject& card = MakeImage(canvas, "Card", At({300, 300}, {400, 400})).Owner();
  auto& cardRec = card.AddComponent<PointerRecorder>();
  cardRec.log = &log;
  engine::GameObject& icon =
      MakeImage(card, "Icon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}})
          .Owner();
  // The icon's own component takes only drags: presses go up to the card.
  auto& iconRec = icon.AddComponent<PointerRecorder>();
  iconRec.handles = engine::PointerEvents::Drag;
  iconRec.log = &log;

  EXPECT_TRUE(ui->HandlePointer(PointerAction::Down, {300, 300}));
  EXPECT_TRUE(ui->HandlePointer(PointerAction::Move, {900, 900}));  // still the press's
  EXPECT_TRUE(ui->HandlePointer(PointerAction::Up, {900, 900}));
  EXPECT_EQ(log, (std::vector<std::string>{"Card:down", "Icon:drag", "Card:up"}));
  EXPECT_EQ(iconRec.last.delta, glm::vec2(600, 600));
  EXPECT_EQ(iconRec.last.pressPosition, glm::vec2(300, 300));

  log.clear();
  ui->Tap({300, 300});
  EXPECT_EQ(log, (std::vector<std::string>{"Card:down", "Card:up", "Card:click"}));

  // A press off every widget is not the UI's.
  log.clear();
  EXPECT_FALSE(ui->HandlePointer(PointerAction::Down, {900, 1500}));
  EXPECT_FALSE(ui->HandlePointer(PointerAction::Move, {300, 300}));
  EXPECT_FALSE(ui->HandlePointer(PointerAction::Up, {300, 300}));
  EXPECT_TRUE(log.empty());
}

TEST_F(RoutingTest, AClickNeedsDownAndUpOnTheSameButton) {
  engine::GameObject& canvas = MakeCanvas("UI");
  engine::Button& left = MakeButton(canvas, "Left", At({200, 500}, {200, 100}));
  engine::Button& right = MakeButton(canvas, "Right", At({600, 500}, {200, 100}));
  // The label on the button takes the pointer and hands the click to it.
  engine::GameObject& label =
      MakeRect(left.Owner(), "Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  label.AddComponent<engine::Text>().text = "Play";

  int leftClicks = 0, rightClicks = 0;
  left.onClick.AddListener(nullptr, [&] { ++leftClicks; });
  right.onClick.AddListener(nullptr, [&] { ++rightClicks; });

  Down({200, 500});
  EXPECT_TRUE(left.IsPressed());
  EXPECT_EQ(left.Owner().GetComponent<engine::Image>()->TintColor(), left.colors.pressedColor);
  Up({600, 500});  // released on the other button
  EXPECT_FALSE(left.IsPressed());
  EXPECT_EQ(left.Owner().GetComponent<engine::Image>()->TintColor(), left.colors.normalColor);
  EXPECT_EQ(leftClicks + rightClicks, 0);

  Down({200, 500});
  Move({600, 500});
  Move({210, 510});  // wandered off and came back
  Up({210, 510});
  EXPECT_EQ(leftClicks, 1);

  Down({600, 500});
  Up({900, 1500});  // released on nothing
  EXPECT_EQ(rightClicks, 0);

  EXPECT_EQ(engine::PressButton(*ui, "UI/Right"), engine::PressResult::Clicked);
  EXPECT_EQ(rightClicks, 1);
}

TEST_F(RoutingTest, DisabledAndNonInteractableButtonsIgnoreClicks) {
  engine::GameObject& canvas = MakeCanvas("UI");
  engine::GameObject& backdrop = MakeImage(canvas, "Backdrop", At({400, 400}, {800, 800})).Owner();
  auto& backdropRec = backdrop.AddComponent<PointerRecorder>();
  std::vector<std::string> log;
  backdropRec.log = &log;
  engine::Button& locked = MakeButton(backdrop, "Locked", At({200, 200}, {200, 100}));
  engine::Button& off = MakeButton(backdrop, "Off", At({500, 200}, {200, 100}));
  engine::Button& gone = MakeButton(backdrop, "Gone", At({200, 500}, {200, 100}));
  int clicks = 0;
  for (engine::Button* b : {&locked, &off, &gone})
    b->onClick.AddListener(nullptr, [&] { ++clicks; });

  locked.interactable = false;
  off.SetEnabled(false);
  gone.Owner().SetActive(false);

  // Not interactable: still in the way, but it does nothing (and shows it).
  EXPECT_EQ(engine::PressButton(*ui, "UI/Backdrop/Locked"), engine::PressResult::NotInteractable);
  EXPECT_FALSE(locked.IsPressed());
  ui->Refresh();
  EXPECT_EQ(locked.Owner().GetComponent<engine::Image>()->TintColor(), locked.colors.disabledColor);
  EXPECT_TRUE(log.empty());
  // A disabled Button component takes nothing: the press goes to the backdrop.
  ui->Tap({500, 200});
  EXPECT_EQ(log, (std::vector<std::string>{"Backdrop:down", "Backdrop:up", "Backdrop:click"}));
  EXPECT_EQ(engine::PressButton(*ui, "UI/Backdrop/Gone"), engine::PressResult::Hidden);
  EXPECT_EQ(engine::PressButton(*ui, "UI/Backdrop/Nothing"), engine::PressResult::NotFound);
  EXPECT_EQ(clicks, 0);

  locked.interactable = true;
  EXPECT_EQ(engine::PressButton(*ui, "UI/Backdrop/Locked"), engine::PressResult::Clicked);
  EXPECT_EQ(clicks, 1);
}

TEST_F(RoutingTest, CanvasGroupsBlockLockAndFade) {
  engine::GameObject& canvas = MakeCanvas("UI");
  engine::Button& below = MakeButton(canvas, "Below", At({300, 300}, {200, 200}));
  engine::GameObject& panel =
      MakeRect(canvas, "Panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  auto& outer = panel.AddComponent<engine::CanvasGroup>();
  engine::GameObject& inner =
      MakeRect(panel, "Inner", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  auto& innerGroup = inner.AddComponent<engine::CanvasGroup>();
  engine::Button& above = MakeButton(inner, "Above", At({300, 300}, {200, 200}));
  int belowClicks = 0, aboveClicks = 0;
  below.onClick.AddListener(nullptr, [&] { ++belowClicks; });
  above.onClick.AddListener(nullptr, [&] { ++aboveClicks; });

  // Alphas multiply down the tree into the drawn colour.
  outer.alpha = 0.5f;
  innerGroup.alpha = 0.5f;
  above.Owner().GetComponent<engine::Image>()->color = {1, 0, 0, 0.8f};
  auto items = engine::CollectUiDrawItems(*engine);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].object, &above.Owner());
  EXPECT_NEAR(items[1].color.a, 0.8f * 0.25f, 1e-6f);
  innerGroup.ignoreParentGroups = true;
  items = engine::CollectUiDrawItems(*engine);
  EXPECT_NEAR(items[1].color.a, 0.8f * 0.5f, 1e-6f);
  innerGroup.ignoreParentGroups = false;

  ui->Tap({300, 300});
  EXPECT_EQ(aboveClicks, 1);

  // Not interactable: the pointer still stops at the top button, which ignores it.
  outer.interactable = false;
  EXPECT_FALSE(above.IsInteractable());
  ui->Tap({300, 300});
  EXPECT_EQ(aboveClicks, 1);
  EXPECT_EQ(belowClicks, 0);

  // Not blocking: the pointer passes through the whole branch.
  outer.interactable = true;
  outer.blocksRaycasts = false;
  EXPECT_EQ(HitName({300, 300}), "Below");
  ui->Tap({300, 300});
  EXPECT_EQ(belowClicks, 1);
  EXPECT_EQ(aboveClicks, 1);

  // A faded-out button is hidden to a player pressing by sight.
  outer.blocksRaycasts = true;
  outer.alpha = 0.0f;
  EXPECT_EQ(engine::PressButton(*ui, "UI/Panel/Inner/Above"), engine::PressResult::Hidden);
  // A disabled group does nothing.
  outer.SetEnabled(false);
  EXPECT_EQ(engine::PressButton(*ui, "UI/Panel/Inner/Above"), engine::PressResult::Clicked);
  EXPECT_EQ(aboveClicks, 2);
}

TEST_F(RoutingTest, PressButtonTapsWhateverCoversTheButton) {
  engine::GameObject& canvas = MakeCanvas("UI");
  engine::Button& play = MakeButton(canvas, "Play", At({540, 1500}, {300, 120}));
  engine::Button& popup = MakeButton(canvas, "Popup", At({540, 1500}, {600, 400}));
  int playClicks = 0, popupClicks = 0;
  play.onClick.AddListener(nullptr, [&] { ++playClicks; });
  popup.onClick.AddListener(nullptr, [&] { ++popupClicks; });

  EXPECT_EQ(engine::PressButton(*ui, "UI/Play"), engine::PressResult::Covered);
  EXPECT_EQ(playClicks, 0);
  EXPECT_EQ(popupClicks, 1);

  // Off the screen: not pressed at all.
  Rect(popup).SetAnchoredPosition({540, 1000});
  EXPECT_EQ(engine::PressButton(*ui, "UI/Popup"), engine::PressResult::Hidden);
  EXPECT_EQ(popupClicks, 1);
  EXPECT_EQ(engine::PressButton(*ui, "UI/Play"), engine::PressResult::Clicked);
  EXPECT_EQ(playClicks, 1);
}

TEST_F(RoutingTest, PointerOverUiForTheGamesTouchInput) {
  engine::GameObject& canvas = MakeCanvas("UI");
  MakeButton(canvas, "Settings", At({1000, 80}, {120, 120}));
  // The on-screen stick: a hidden full-screen image would catch everything,
  // so the stick zone is a plain rectangle without a raycast target.
  MakeRect(canvas, "StickZone", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});

  EXPECT_TRUE(ui->IsPointerOverUi(glm::vec2{1000, 80}));
  EXPECT_FALSE(ui->IsPointerOverUi(glm::vec2{540, 1200}));

  EXPECT_FALSE(ui->IsPointerOverUi(0));  // nothing known of pointer 0 yet
  ui->HandlePointer(PointerAction::Move, {1000, 80});
  EXPECT_TRUE(ui->IsPointerOverUi(0));
  ui->HandlePointer(PointerAction::Down, {1000, 80});
  EXPECT_TRUE(ui->IsPressOnUi(0));
  ui->HandlePointer(PointerAction::Up, {1000, 80});
  EXPECT_FALSE(ui->IsPressOnUi(0));

  // A second finger is its own pointer.
  ui->HandlePointer(PointerAction::Down, {540, 1200}, 1);
  EXPECT_FALSE(ui->IsPressOnUi(1));
  EXPECT_TRUE(ui->IsPointerOverUi(0));
}

TEST_F(RoutingTest, AHandlerThatDestroysItsWidgetEndsThePressCleanly) {
  engine::GameObject& canvas = MakeCanvas("UI");
  engine::Button& close = MakeButton(canvas, "Close", At({540, 960}, {200, 200}));
  engine::Engine* e = engine.get();
  engine::GameObject* owner = &close.Owner();
  close.onClick.AddListener(nullptr, [e, owner] { e->Destroy(*owner); });
  ui->Tap({540, 960});
  EXPECT_TRUE(owner->IsDestroyed());
  ui->Tap({540, 960});  // the object is still in memory until the frame ends
  engine->Step(1.0f / 60.0f);
  EXPECT_EQ(HitName({540, 960}), "");

  // A press whose widget is destroyed before the release.
  engine::GameObject& temp = MakeImage(canvas, "Temp", At({540, 960}, {200, 200})).Owner();
  std::vector<std::string> log;
  temp.AddComponent<PointerRecorder>().log = &log;
  Down({540, 960});
  engine->Destroy(temp);
  Up({540, 960});
  EXPECT_EQ(log, (std::vector<std::string>{"Temp:down"}));
  engine->Step(1.0f / 60.0f);  // finish the destruction before the scene goes
}

}  // namespace
