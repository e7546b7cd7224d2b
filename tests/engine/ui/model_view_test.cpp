// A UiModelView in the draw list: an item at its place among the widgets, so
// widgets after it cover its models; none when it is hidden; it lets presses
// through to what lies under it.
#include <functional>

#include "tests/engine/ui/ui_fixture.h"

namespace ui_test {
namespace {

class ModelViewTest : public UiTest {};

TEST_F(ModelViewTest, TheViewIsDrawnInTreeOrderAndTakesNoPresses) {
  engine::GameObject& canvas = MakeCanvas("Canvas");
  engine::Button& under = MakeButton(canvas, "Under", {.size = {400, 400}});
  int presses = 0;
  under.onClick.AddListener(nullptr, [&] { ++presses; });
  engine::GameObject& spot = MakeRect(canvas, "Spot", {.position = {0, 0}, .size = {300, 200}});
  auto& view = spot.AddComponent<engine::UiModelView>();
  MakeImage(canvas, "Over", {.size = {50, 50}});

  auto items = engine::CollectUiDrawItems(*engine);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].object, &under.Owner());
  EXPECT_EQ(items[1].kind, engine::UiDrawItem::Kind::ModelView);
  EXPECT_EQ(items[1].object, &spot);
  EXPECT_NEAR(items[1].rect.width, 300.0f, 1e-3f);
  EXPECT_NEAR(items[1].rect.height, 200.0f, 1e-3f);
  EXPECT_EQ(items[2].kind, engine::UiDrawItem::Kind::Image);

  ui->Tap({680, 960});  // inside the view, clear of the image over it
  EXPECT_EQ(presses, 1) << "the view lets the press through";

  struct Hide {
    const char* how;
    std::function<void()> apply, undo;
  } hides[] = {
      {"disabled", [&] { view.SetEnabled(false); }, [&] { view.SetEnabled(true); }},
      {"inactive", [&] { spot.SetActive(false); }, [&] { spot.SetActive(true); }},
      {"faded out", [&] { spot.AddComponent<engine::CanvasGroup>().alpha = 0.0f; },
       [&] { spot.GetComponent<engine::CanvasGroup>()->alpha = 1.0f; }},
  };
  for (const Hide& hide : hides) {
    SCOPED_TRACE(hide.how);
    hide.apply();
    for (const auto& item : engine::CollectUiDrawItems(*engine))
      EXPECT_NE(item.kind, engine::UiDrawItem::Kind::ModelView);
    hide.undo();
    EXPECT_EQ(engine::CollectUiDrawItems(*engine).size(), 3u);
  }
}

}  // namespace
}  // namespace ui_test
