/*
 * Checks how SDL events become the engine's own platform events. Small builders fill in raw SDL
 * events, and each test feeds them one by one to a single translator, which answers with an event
 * or with nothing. The translator remembers pressed pointers, finger ids, focus and sizes between
 * calls, so the order of the calls inside a test is part of what it checks. No window is opened:
 * sizes and window id are set directly on the translator.
 */
#include <SDL.h>

#include <gtest/gtest.h>

#include "engine/platform/event_pump.h"

namespace engine {
namespace {

// Fields not set here stay zero, including the window id. The default device is an ordinary mouse;
// pass SDL_TOUCH_MOUSEID to imitate a mouse event made from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}

// Finger coordinates are fractions of the window from 0 to 1, unlike mouse coordinates, which are
// in window points.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event WindowEvent(Uint8 event, int data1 = 0, int data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

// High-DPI: a 540x960 point window with a 1080x1920 pixel drawable.
class EventTranslatorTest : public ::testing::Test {
 protected:
  // Sets a scale of 2 on both axes, which the expected pixel positions depend on.
  void SetUp() override { translator.SetSizes({540, 960}, {1080, 1920}); }
  EventTranslator translator;
};

TEST_F(EventTranslatorTest, MouseLeftButtonIsTheFingerInDrawablePixels) {
  auto down = translator.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 200));
  ASSERT_TRUE(down);
  EXPECT_EQ(down->type, PlatformEventType::PointerDown);
  EXPECT_EQ(down->pointerId, kMousePointerId);
  // Window point (100, 200) times 2 gives pixel (200, 400).
  EXPECT_FLOAT_EQ(down->position.x, 200.0f);
  EXPECT_FLOAT_EQ(down->position.y, 400.0f);

  auto move = translator.Translate(MouseMotion(110, 210));
  ASSERT_TRUE(move);
  EXPECT_EQ(move->type, PlatformEventType::PointerMove);
  // The motion event carries no button state, so this has to come from the press the translator
  // remembered.
  EXPECT_TRUE(move->pressed);

  auto up = translator.Translate(MouseButton(SDL_MOUSEBUTTONUP, 110, 210));
  ASSERT_TRUE(up);
  EXPECT_EQ(up->type, PlatformEventType::PointerUp);
  EXPECT_FALSE(translator.IsPointerDown(kMousePointerId));

  // Movement with no button held is still reported, marked as not pressed.
  auto hover = translator.Translate(MouseMotion(5, 5));
  ASSERT_TRUE(hover);
  EXPECT_FALSE(hover->pressed);
}

TEST_F(EventTranslatorTest, IgnoresOtherButtonsDuplicatesAndSyntheticTouchMice) {
  EXPECT_FALSE(translator.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT)));
  // Mouse events SDL made from a touch would report the finger twice.
  EXPECT_FALSE(translator.Translate(
      MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)));
  EXPECT_FALSE(translator.Translate(MouseMotion(1, 1, SDL_TOUCH_MOUSEID)));
  // A release with no press (pressed in another window) is not news.
  EXPECT_FALSE(translator.Translate(MouseButton(SDL_MOUSEBUTTONUP, 1, 1)));
  // Also shows that the rejected events above left no pressed state behind, since a press on a
  // pointer already down is dropped, as the next line checks.
  ASSERT_TRUE(translator.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1)));
  EXPECT_FALSE(translator.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1)));
}

TEST_F(EventTranslatorTest, FingersGetSmallIdsThatAreReusedOnceLifted) {
  // SDL's finger ids can be any number, so the translator hands out its own, starting at 1 in
  // order of landing.
  auto a = translator.Translate(Finger(SDL_FINGERDOWN, 9001, 0.5f, 0.25f));
  auto b = translator.Translate(Finger(SDL_FINGERDOWN, 42, 0.1f, 0.1f));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->pointerId, 1);
  EXPECT_EQ(b->pointerId, 2);
  // 0.5 * 1080 = 540 and 0.25 * 1920 = 480.
  EXPECT_FLOAT_EQ(a->position.x, 540.0f);  // normalised to drawable pixels
  EXPECT_FLOAT_EQ(a->position.y, 480.0f);

  auto move = translator.Translate(Finger(SDL_FINGERMOTION, 42, 0.2f, 0.2f));
  ASSERT_TRUE(move);
  EXPECT_EQ(move->type, PlatformEventType::PointerMove);
  EXPECT_EQ(move->pointerId, 2);
  EXPECT_TRUE(move->pressed);

  // Lifting the first finger frees id 1 while the second keeps id 2; ids must not shift under a
  // finger that is still down.
  auto up = translator.Translate(Finger(SDL_FINGERUP, 9001, 0.5f, 0.3f));
  ASSERT_TRUE(up);
  EXPECT_EQ(up->type, PlatformEventType::PointerUp);
  EXPECT_EQ(up->pointerId, 1);
  EXPECT_FALSE(translator.IsPointerDown(1));
  EXPECT_TRUE(translator.IsPointerDown(2));

  // Takes the freed id 1 and not 3, even though SDL's own id is new.
  auto again = translator.Translate(Finger(SDL_FINGERDOWN, 7, 0.0f, 0.0f));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->pointerId, 1);
  // Moves and lifts of a finger that never landed are dropped.
  EXPECT_FALSE(translator.Translate(Finger(SDL_FINGERMOTION, 555, 0.1f, 0.1f)));
  EXPECT_FALSE(translator.Translate(Finger(SDL_FINGERUP, 555, 0.1f, 0.1f)));
}

TEST_F(EventTranslatorTest, KeysMapEscapeAndPhoneBackToBack) {
  struct Case {
    SDL_Keycode code;
    Key key;
  };
  // B has no entry of its own and becomes Other; the raw key code is still passed on, so such keys
  // can be told apart.
  const Case cases[] = {{SDLK_ESCAPE, Key::Back}, {SDLK_AC_BACK, Key::Back}, {SDLK_F1, Key::F1},
                        {SDLK_F12, Key::F12},     {SDLK_RETURN, Key::Enter}, {SDLK_a, Key::A},
                        {SDLK_d, Key::D},         {SDLK_b, Key::Other}};
  for (const Case& c : cases) {
    auto e = translator.Translate(KeyEvent(SDL_KEYDOWN, c.code));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, PlatformEventType::KeyDown);
    EXPECT_EQ(e->key, c.key) << SDL_GetKeyName(c.code);
    EXPECT_EQ(e->keyCode, int(c.code));
  }
  // Auto-repeat is passed on with a flag and not dropped, so the receiver decides whether a held
  // key counts again.
  auto held = translator.Translate(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE, true));
  ASSERT_TRUE(held);
  EXPECT_TRUE(held->repeat);
  auto up = translator.Translate(KeyEvent(SDL_KEYUP, SDLK_ESCAPE));
  ASSERT_TRUE(up);
  EXPECT_EQ(up->type, PlatformEventType::KeyUp);
}

TEST_F(EventTranslatorTest, FocusIsReportedOnlyWhenItChanges) {
  // Minimising also loses focus: one FocusLost, or a pause would keep aside
  // the paused time scale on the second one.
  auto lost = translator.Translate(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
  ASSERT_TRUE(lost);
  EXPECT_EQ(lost->type, PlatformEventType::FocusLost);
  EXPECT_FALSE(translator.Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)));
  SDL_Event background{};
  background.type = SDL_APP_WILLENTERBACKGROUND;
  EXPECT_FALSE(translator.Translate(background));

  // The same rule in the other direction: restoring reports the gain, and the focus event that
  // follows it is not news.
  auto gained = translator.Translate(WindowEvent(SDL_WINDOWEVENT_RESTORED));
  ASSERT_TRUE(gained);
  EXPECT_EQ(gained->type, PlatformEventType::FocusGained);
  EXPECT_FALSE(translator.Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)));
  EXPECT_TRUE(translator.IsFocused());
}

TEST_F(EventTranslatorTest, QuitResizeAndTextInput) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  auto q = translator.Translate(quit);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->type, PlatformEventType::Quit);
  // Closing the window and SDL_QUIT both end up as the same Quit event.
  auto close = translator.Translate(WindowEvent(SDL_WINDOWEVENT_CLOSE));
  ASSERT_TRUE(close);
  EXPECT_EQ(close->type, PlatformEventType::Quit);

  // The event gives the size in points. The scale of 2 from SetUp is kept, so 600 by 800 becomes
  // 1200 by 1600 pixels.
  auto resized = translator.Translate(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 600, 800));
  ASSERT_TRUE(resized);
  EXPECT_EQ(resized->type, PlatformEventType::Resized);
  EXPECT_EQ(resized->size, glm::ivec2(1200, 1600));
  // Pointer scaling follows the new size.
  auto tap = translator.Translate(Finger(SDL_FINGERDOWN, 1, 1.0f, 1.0f));
  ASSERT_TRUE(tap);
  // The right edge, 1.0, now maps to the new width of 1200 and not the old 1080.
  EXPECT_FLOAT_EQ(tap->position.x, 1200.0f);

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // SDL holds the text in a fixed array inside the event; snprintf stays within it and ends it
  // with a zero. Non-ASCII text checks that the bytes pass through unchanged.
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "关卡");
  auto t = translator.Translate(text);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->type, PlatformEventType::TextInput);
  EXPECT_EQ(t->text, "关卡");
}

TEST_F(EventTranslatorTest, EventsOfAnotherWindowAreDropped) {
  // The other tests set no window id, and their events carry window id 0.
  translator.SetWindowId(3);
  SDL_Event e = MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1);
  e.button.windowID = 4;
  EXPECT_FALSE(translator.Translate(e));
  // The same press is accepted once the id matches, so the dropped one was not remembered as a
  // pointer already down.
  e.button.windowID = 3;
  EXPECT_TRUE(translator.Translate(e));
}

}  // namespace
}  // namespace engine
