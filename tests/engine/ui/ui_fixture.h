/*
 * Gives each UI test a fresh engine with the UI components registered, an event system on a 1080
 * by 1920 screen and an empty scene. The makers build a tree from a canvas down: MakeRect parents
 * a new object, and the image and button makers add their components to it. Input then goes in
 * through Down, Move and Up, while HitName and PointerRecorder show which object it reached. The
 * canvas has to come first, because the other makers take a parent.
 */
#pragma once
// A small UI world per test: an engine with the UI module on a screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace ui_test {

// The defaults describe a 100 by 100 rect with its anchors and pivot in the middle. MakeRect
// copies size into sizeDelta, so anchors {0, 0} and {1, 1} with size {0, 0} give a rect that fills
// its parent.
struct RectDef {
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 position{0.0f};
  glm::vec2 size{100.0f};
};

// Records the pointer hooks that reach its object.
class PointerRecorder : public engine::Component, public engine::PointerHandler {
 public:
  engine::PointerEvents handles = engine::PointerEvents::Down | engine::PointerEvents::Up |
                                  engine::PointerEvents::Click | engine::PointerEvents::Drag;
  std::vector<std::string>* log = nullptr;
  engine::PointerEvent last;

  engine::PointerEvents HandledPointerEvents() const override { return handles; }
  void OnPointerDown(const engine::PointerEvent& e) override { Note("down", e); }
  void OnPointerUp(const engine::PointerEvent& e) override { Note("up", e); }
  void OnPointerClick(const engine::PointerEvent& e) override { Note("click", e); }
  void OnDrag(const engine::PointerEvent& e) override { Note("drag", e); }

 private:
  void Note(const char* what, const engine::PointerEvent& e) {
    // The event is kept even when log is null, so a test can look at last alone. With a log, a
    // press on an object named "Play" adds "Play:down".
    last = e;
    if (log) log->push_back(Owner().Name() + ":" + what);
  }
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<engine::Engine>(engine::EngineDef{.logToConsole = false});
    engine::RegisterUiComponents(engine->Registry());
    ui = &engine::UiEventSystem::Install(*engine, {.screenSize = {1080.0f, 1920.0f}});
    engine->Scenes().CreateScene("Test");
  }

  engine::GameObject& MakeCanvas(const std::string& name, int sortOrder = 0,
                                 float matchWidthOrHeight = 0.0f) {
    engine::GameObject& o = engine->CreateGameObject(name);
    o.AddComponent<engine::RectTransform>();
    auto& canvas = o.AddComponent<engine::Canvas>();
    canvas.sortOrder = sortOrder;
    canvas.matchWidthOrHeight = matchWidthOrHeight;
    return o;
  }

  engine::GameObject& MakeRect(engine::GameObject& parent, const std::string& name,
                               const RectDef& def = {}) {
    engine::GameObject& o = engine->CreateGameObject(name, &parent);
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.anchorMin = def.anchorMin;
    rt.anchorMax = def.anchorMax;
    rt.pivot = def.pivot;
    rt.sizeDelta = def.size;
    rt.SetAnchoredPosition(def.position);
    return o;
  }

  engine::Image& MakeImage(engine::GameObject& parent, const std::string& name,
                           const RectDef& def = {}) {
    return MakeRect(parent, name, def).AddComponent<engine::Image>();
  }

  engine::Button& MakeButton(engine::GameObject& parent, const std::string& name,
                             const RectDef& def = {}) {
    engine::GameObject& o = MakeRect(parent, name, def);
    o.AddComponent<engine::Image>();
    return o.AddComponent<engine::Button>();
  }

  static engine::RectTransform& Rect(engine::GameObject& o) {
    return *o.GetComponent<engine::RectTransform>();
  }
  static engine::RectTransform& Rect(engine::Component& c) { return Rect(c.Owner()); }

  static void ScreenRectNear(const engine::ScreenRect& got, const engine::ScreenRect& want) {
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.width, want.width, 0.01f);
    EXPECT_NEAR(got.height, want.height, 0.01f);
  }

  // A miss gives an empty string, which reads the same as a hit on an object whose name is empty.
  std::string HitName(glm::vec2 p) {
    auto hit = ui->Raycast(p);
    return hit ? hit->object->Name() : "";
  }

  void Down(glm::vec2 p) { ui->HandlePointer(engine::PointerAction::Down, p); }
  void Move(glm::vec2 p) { ui->HandlePointer(engine::PointerAction::Move, p); }
  void Up(glm::vec2 p) { ui->HandlePointer(engine::PointerAction::Up, p); }

  // The member has the same name as the namespace. Lookup before :: ignores variables, so
  // engine::Engine still names the type inside the fixture.
  std::unique_ptr<engine::Engine> engine;
  engine::UiEventSystem* ui = nullptr;
};

}  // namespace ui_test
