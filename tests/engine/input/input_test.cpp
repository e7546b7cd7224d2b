/*
 * Drives the input module with platform events, scripts, program presses and a recorded replay,
 * and checks the pointer and key state after engine steps. Pointer and key events wait in the
 * module until a step applies them, so a test pushes first, steps next and reads last. Down and up
 * show for one frame, while held lasts from the press until the release. A release that arrives in
 * the same frame as its press is put off to the next step, so a short tap is seen as both.
 */
#include "engine/input/input.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/core/engine.h"

namespace engine {
namespace {

class InputTest : public ::testing::Test {
 protected:
  void Step() { engine.Step(1.0f / 60.0f); }
  // The id defaults to the mouse; tests about fingers pass their own, since the module follows a
  // press by its id.
  static PlatformEvent Pointer(PlatformEventType type, glm::vec2 at, int id = kMousePointerId) {
    PlatformEvent e;
    e.type = type;
    e.position = at;
    e.pointerId = id;
    return e;
  }
  static PlatformEvent KeyEvent(PlatformEventType type, Key key, bool repeat = false) {
    PlatformEvent e;
    e.type = type;
    e.key = key;
    e.repeat = repeat;
    return e;
  }
  struct PointerState {
    bool down, held, up;
  };
  // The three flags are checked together because they are linked: down and held are both true on
  // the press frame, and held is already false on the frame where up is true.
  void ExpectPointer(PointerState s, const char* when) {
    EXPECT_EQ(input.GetPointerDown(), s.down) << when;
    EXPECT_EQ(input.GetPointer(), s.held) << when;
    EXPECT_EQ(input.GetPointerUp(), s.up) << when;
  }

  Engine engine{EngineDef{.logToConsole = false}};
  // Members are built in declaration order, so engine must stay above input, which refers to the
  // module installed in it.
  Input& input = InstallInput(engine);
};

TEST_F(InputTest, ScriptGivesPressHoldDragAndReleaseOnTheirFrames) {
  InputScript script;
  // The drag spreads its 60 pixels over frames 4 to 6: x is 100, 130, 160, so frame 4 shows no
  // movement and frames 5 and 6 show 30 each.
  script.Press(3, {100, 200}).Drag(4, 6, {100, 200}, {160, 200}).Release(8, {160, 200});
  input.SetScript(script);

  struct Frame {
    int frame;
    bool down, held, up;
    glm::vec2 position, delta;
  };
  const Frame frames[] = {
      {1, false, false, false, {0, 0}, {0, 0}},     {2, false, false, false, {0, 0}, {0, 0}},
      {3, true, true, false, {100, 200}, {0, 0}},   {4, false, true, false, {100, 200}, {0, 0}},
      {5, false, true, false, {130, 200}, {30, 0}}, {6, false, true, false, {160, 200}, {30, 0}},
      {7, false, true, false, {160, 200}, {0, 0}},  {8, false, false, true, {160, 200}, {0, 0}},
      {9, false, false, false, {160, 200}, {0, 0}},
  };
  for (const Frame& f : frames) {
    Step();
    // Script events are tied to engine frames, so a wrong count stops the test here instead of
    // comparing the wrong rows.
    ASSERT_EQ(engine.GetTime().frameCount, f.frame);
    const std::string when = "frame " + std::to_string(f.frame);
    ExpectPointer({f.down, f.held, f.up}, when.c_str());
    EXPECT_EQ(input.PointerPosition(), f.position) << when;
    EXPECT_EQ(input.PointerDelta(), f.delta) << when;
  }
  EXPECT_TRUE(input.ScriptFinished());
  // The press position outlives the release: it is where the press began, not where the drag
  // ended.
  EXPECT_EQ(input.PressPosition(), glm::vec2(100, 200));
}

TEST_F(InputTest, ScriptEventsOfFramesAlreadyPastArriveAtOnce) {
  Step();
  Step();
  InputScript script;
  // Two steps have gone by, so both events are late. Frame 3 applies them in order, and the
  // pointer ends at the later position.
  script.Press(1, {10, 10}).Move(2, {20, 20});
  input.SetScript(script);
  Step();
  ExpectPointer({true, true, false}, "frame 3");
  EXPECT_EQ(input.PointerPosition(), glm::vec2(20, 20));
}

// A click quicker than a frame must still be seen: press on one frame, release on the next.
TEST_F(InputTest, PressAndReleaseInOneFrameAreSplitOverTwoFrames) {
  input.PushPlatformEvent(Pointer(PlatformEventType::PointerDown, {50, 60}));
  input.PushPlatformEvent(Pointer(PlatformEventType::PointerUp, {50, 60}));
  // A second whole click is queued before any step. The queue drains over four steps in the order
  // pushed, and the second press waits until the first release has had its own frame.
  input.PushPlatformEvent(Pointer(PlatformEventType::PointerDown, {70, 80}));
  input.PushPlatformEvent(Pointer(PlatformEventType::PointerUp, {70, 80}));
  Step();
  ExpectPointer({true, true, false}, "first press");
  EXPECT_EQ(input.PointerPosition(), glm::vec2(50, 60));
  Step();
  ExpectPointer({false, false, true}, "first release");
  Step();
  ExpectPointer({true, true, false}, "second press");
  EXPECT_EQ(input.PointerPosition(), glm::vec2(70, 80));
  Step();
  ExpectPointer({false, false, true}, "second release");
  Step();
  ExpectPointer({false, false, false}, "after");
}

TEST_F(InputTest, OnlyTheFirstFingerDownIsFollowed) {
  input.PushPlatformEvent(Pointer(PlatformEventType::PointerDown, {10, 10}, 1));
  Step();
  // Finger 1 holds the pointer, so finger 2 must change neither position nor flags, and its lift
  // must not end the press. The move of finger 1 queued behind it still counts: (10, 10) to (20,
  // 15).
  input.PushPlatformEvent(Pointer(PlatformEventType::PointerDown, {300, 300}, 2));
  input.PushPlatformEvent(Pointer(PlatformEventType::PointerMove, {310, 310}, 2));
  input.PushPlatformEvent(Pointer(PlatformEventType::PointerUp, {310, 310}, 2));
  input.PushPlatformEvent(Pointer(PlatformEventType::PointerMove, {20, 15}, 1));
  Step();
  ExpectPointer({false, true, false}, "second finger came and went");
  EXPECT_EQ(input.PointerPosition(), glm::vec2(20, 15));
  EXPECT_EQ(input.PointerDelta(), glm::vec2(10, 5));
  input.PushPlatformEvent(Pointer(PlatformEventType::PointerUp, {20, 15}, 1));
  Step();
  ExpectPointer({false, false, true}, "first finger lifted");
}

TEST_F(InputTest, BackKeyGoesDownOnceIgnoresRepeatsAndComesUp) {
  input.PushPlatformEvent(KeyEvent(PlatformEventType::KeyDown, Key::Back));
  Step();
  EXPECT_TRUE(input.GetKeyDown(Key::Back));
  EXPECT_TRUE(input.GetKey(Key::Back));
  EXPECT_FALSE(input.GetKeyDown(Key::Space));
  // A held key sends KeyDown again with the repeat flag set. Taken as a press, one long hold of
  // Back would act many times.
  input.PushPlatformEvent(KeyEvent(PlatformEventType::KeyDown, Key::Back, true));
  Step();
  EXPECT_FALSE(input.GetKeyDown(Key::Back)) << "a repeat is not a new press";
  EXPECT_TRUE(input.GetKey(Key::Back));
  input.PushPlatformEvent(KeyEvent(PlatformEventType::KeyUp, Key::Back));
  Step();
  EXPECT_TRUE(input.GetKeyUp(Key::Back));
  EXPECT_FALSE(input.GetKey(Key::Back));
  Step();
  EXPECT_FALSE(input.GetKeyUp(Key::Back));
}

TEST_F(InputTest, KeyTappedWithinOneFrameShowsDownThenUp) {
  InputScript script;
  // Both events carry frame 1, so the key's release waits for frame 2, just as a fast click's
  // does.
  script.KeyDown(1, Key::Space).KeyUp(1, Key::Space);
  input.SetScript(script);
  Step();
  EXPECT_TRUE(input.GetKeyDown(Key::Space));
  EXPECT_TRUE(input.GetKey(Key::Space));
  Step();
  EXPECT_TRUE(input.GetKeyUp(Key::Space));
  EXPECT_FALSE(input.GetKey(Key::Space));
}

// The up events of a window that lost focus never arrive; nothing may stay held.
TEST_F(InputTest, LosingFocusReleasesThePointerAndKeys) {
  input.PushPlatformEvent(Pointer(PlatformEventType::PointerDown, {10, 10}));
  input.PushPlatformEvent(KeyEvent(PlatformEventType::KeyDown, Key::Space));
  Step();
  PlatformEvent lost;
  // This one event stands in for both missing ups. Up is still reported for a frame, so code
  // waiting for a release gets it.
  lost.type = PlatformEventType::FocusLost;
  input.PushPlatformEvent(lost);
  Step();
  ExpectPointer({false, false, true}, "focus lost");
  EXPECT_TRUE(input.GetKeyUp(Key::Space));
  EXPECT_FALSE(input.GetKey(Key::Space));
}

TEST_F(InputTest, ProgramPressesApplyAtTheNextFrameAndOtherSourcesCannotReleaseThem) {
  input.Program().Press({200, 400});
  EXPECT_FALSE(input.GetPointer()) << "nothing changes before the input stage";
  Step();
  ExpectPointer({true, true, false}, "bot pressed");
  // The bot owns the press, so the mouse can neither end it nor move it to (0, 0): the delta is
  // 50, from x 200 to 250.
  input.PushPlatformEvent(Pointer(PlatformEventType::PointerUp, {0, 0}));
  input.Program().MoveTo({250, 400});
  Step();
  ExpectPointer({false, true, false}, "mouse up is not the bot's release");
  EXPECT_EQ(input.PointerDelta(), glm::vec2(50, 0));
  input.Program().Release();
  Step();
  ExpectPointer({false, false, true}, "bot released");
  EXPECT_EQ(input.PointerPosition(), glm::vec2(250, 400));
  EXPECT_FALSE(input.Program().Held());
}

TEST_F(InputTest, ScreenSizeStartsPortraitAndFollowsResizes) {
  EXPECT_EQ(input.ScreenSize(), glm::vec2(540, 960));
  PlatformEvent resized;
  resized.type = PlatformEventType::Resized;
  resized.size = {1080, 1920};
  // Unlike pointer events, a resize takes effect when pushed, as the check before any step shows.
  input.PushPlatformEvent(resized);
  EXPECT_EQ(input.ScreenSize(), glm::vec2(1080, 1920));
  // A size with a zero side is refused and the last one kept, so a pointer position can still be
  // turned into a fraction of the screen.
  input.SetScreenSize({0, 100});  // a minimised window
  EXPECT_EQ(input.ScreenSize(), glm::vec2(1080, 1920));
  input.PushPlatformEvent(Pointer(PlatformEventType::PointerMove, {540, 480}));
  Step();
  // 540 / 1080 is 0.5 and 480 / 1920 is 0.25.
  EXPECT_EQ(input.PointerFraction(), glm::vec2(0.5f, 0.25f));
}

// A session of every source (a tap pressed and released in one frame, a
// second finger, a key, focus lost, a resize) recorded, then replayed into a
// fresh module while other sources push noise: frame by frame the same state.
TEST_F(InputTest, ARecordedSessionReplaysToTheSameStateEachFrame) {
  struct Frame {
    bool down, held, up, backDown, back;
    glm::vec2 position, delta, screen;
    // The defaulted comparison covers each field exactly, floats included, so a replay must give
    // identical values, not just near ones.
    bool operator==(const Frame&) const = default;
  };
  auto look = [](const Input& in) {
    return Frame{in.GetPointerDown(),      in.GetPointer(),      in.GetPointerUp(),
                 in.GetKeyDown(Key::Back), in.GetKey(Key::Back), in.PointerPosition(),
                 in.PointerDelta(),        in.ScreenSize()};
  };
  std::vector<InputRecord> records;
  // Set before the first step, so the records cover the whole run.
  input.SetRecorder([&records](const InputRecord& r) { records.push_back(r); });
  std::vector<Frame> seen;
  auto play = [&](int frame) {
    switch (frame) {
      case 2:  // pressed and lifted between two frames: the lift waits a frame
        input.PushPlatformEvent(Pointer(PlatformEventType::PointerDown, {10, 20}));
        input.PushPlatformEvent(Pointer(PlatformEventType::PointerUp, {12, 22}));
        break;
      case 4:
        input.Program().Press({100, 200});
        input.PushPlatformEvent(Pointer(PlatformEventType::PointerDown, {5, 5}, 3));  // ignored
        input.PushPlatformEvent(KeyEvent(PlatformEventType::KeyDown, Key::Back));
        break;
      case 5:
        input.Program().MoveTo({150, 260});
        input.PushPlatformEvent(Pointer(PlatformEventType::PointerMove, {1, 1}, 3));
        break;
      case 6: {
        PlatformEvent focus;
        focus.type = PlatformEventType::FocusLost;
        input.PushPlatformEvent(focus);
        input.SetScreenSize({1080, 1920});
        break;
      }
    }
  };
  // Events go in ahead of the step with their number, so what play(2) pushes shows up in frame 2.
  // The frames after 6 check that nothing lingers once the events are over.
  for (int frame = 1; frame <= 9; ++frame) {
    play(frame);
    Step();
    seen.push_back(look(input));
  }
  ASSERT_FALSE(records.empty());
  // The size changes in frame 6, yet a size record comes before the press of frame 2: a replay
  // needs the starting size as well.
  EXPECT_EQ(records.front().kind, InputRecord::Kind::ScreenSize);

  Engine again{EngineDef{.logToConsole = false}};
  Input& replayed = InstallInput(again);
  replayed.SetReplay(records);
  for (int frame = 1; frame <= 9; ++frame) {
    // What a bot, a mouse or a resize does now is not part of the recorded run.
    replayed.Program().Press({400, 400});
    replayed.PushPlatformEvent(Pointer(PlatformEventType::PointerUp, {0, 0}));
    replayed.SetScreenSize({300, 300});
    again.Step(1.0f / 60.0f);
    const Frame got = look(replayed);
    // Frame 1 is stored at index 0.
    EXPECT_TRUE(got == seen[std::size_t(frame - 1)]) << "frame " << frame;
  }
}

}  // namespace
}  // namespace engine
