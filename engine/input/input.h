#pragma once
// Input: the one finger and the keys, as the game reads them each frame.
//
// Offers: the pointer's press, hold and release flags for this frame, its
// position in pixels (origin top-left, y down) and its movement since the
// last frame; the same three flags for keys (Key::Back is Escape or a phone's
// back button); the screen size. Three sources feed it, all at once:
//   - the platform: the window front end pushes PlatformEvents as they come;
//   - a script: timed events for tests ("at frame 3 press at (270, 480)");
//   - the program: the bot presses, drags and releases from code.
// Events are applied in the Input stage at the start of each frame, in the
// order they arrived. A press and its release never land in the same frame:
// the release waits for the next frame, so every tap is seen as a press,
// one frame held, and a release. One pointer is followed at a time: the
// first to go down; other fingers are ignored until it lifts.
//
// A run's input can be recorded and played back: a recorder sees each event
// as the input stage applied it, with its frame, and a replay applies such a
// list again at the same frames (while it plays, the other three sources are
// dropped, so a stray mouse or a bot cannot change the run).
//
// Does not offer: multi-touch gestures, text entry, key repeat, a cursor of
// its own, or any SDL type (the platform layer translates SDL events).
//
//   auto& input = engine::InstallInput(engine);      // steps in FrameStage::Input
//   if (input.GetPointerDown()) start = input.PointerPosition();
#include <bitset>
#include <cstddef>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/input_script.h"
#include "engine/platform/platform_event.h"

namespace engine {

class Engine;
class Input;

struct InputDef {
  // Pixels; headless runs use the window's default portrait size.
  glm::vec2 screenSize{540.0f, 960.0f};
};

// One event as the input stage applied it. ScreenSize carries the screen's
// pixels in `position`; it is recorded on the first frame and whenever the
// size changed since the frame before.
struct InputRecord {
  enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, ReleaseAll, ScreenSize };
  int frame = 0;
  Kind kind = Kind::PointerMove;
  int pointerId = 0;
  glm::vec2 position{0.0f};
  Key key = Key::Other;
  bool operator==(const InputRecord&) const = default;
};

// The bot's hand: what it pushes now is applied at the next frame's input stage.
class ProgramInput {
 public:
  explicit ProgramInput(Input& input) : input_(input) {}
  void Press(glm::vec2 position);
  void MoveTo(glm::vec2 position);
  void Release();  // where the pointer last was
  void KeyDown(Key key);
  void KeyUp(Key key);
  bool Held() const { return held_; }
  glm::vec2 Position() const { return position_; }

 private:
  Input& input_;
  glm::vec2 position_{0.0f};
  bool held_ = false;
};

class Input {
 public:
  explicit Input(InputDef def = {});
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // --- This frame's state ---
  bool GetPointerDown() const { return pointerDown_; }  // went down this frame
  bool GetPointer() const { return pointerHeld_; }      // held (also on the down frame)
  bool GetPointerUp() const { return pointerUp_; }      // went up this frame
  // Where the pointer is, or was last seen when it is not held.
  glm::vec2 PointerPosition() const { return position_; }
  // Movement since the last frame; on the press frame, since the press.
  glm::vec2 PointerDelta() const { return delta_; }
  // Where the current (or last) press began.
  glm::vec2 PressPosition() const { return pressPosition_; }
  // PointerPosition as a fraction of the screen (0..1 on screen).
  glm::vec2 PointerFraction() const;

  bool GetKeyDown(Key key) const { return Bit(keysDown_, key); }
  bool GetKey(Key key) const { return Bit(keysHeld_, key); }
  bool GetKeyUp(Key key) const { return Bit(keysUp_, key); }

  glm::vec2 ScreenSize() const { return screenSize_; }
  // Sizes below one pixel are ignored, and so is every size while a replay
  // plays (it brings the recorded ones).
  void SetScreenSize(glm::vec2 size);

  // --- Sources ---
  // Pointer, key, focus-lost and resize events; the rest are ignored. Losing
  // focus releases the pointer and every key (their up events may never come).
  void PushPlatformEvent(const PlatformEvent& event);
  // Replaces the running script; its events play by frame number.
  void SetScript(const InputScript& script);
  bool ScriptFinished() const { return scriptNext_ >= script_.size(); }
  ProgramInput& Program() { return program_; }

  // --- Recording and replaying ---
  // Called with every event applied from now on, in the order applied.
  using Recorder = std::function<void(const InputRecord&)>;
  void SetRecorder(Recorder recorder);
  // Plays `records` (sorted by frame) at their frames, in place of every
  // other source, for the rest of the run.
  void SetReplay(std::vector<InputRecord> records);
  bool Replaying() const { return replaying_; }

  // Applies the events due this frame. The input system calls it once per
  // frame with Time::frameCount.
  void Update(int frame);

 private:
  friend class ProgramInput;
  enum class Source { Platform, Script, Program, Replay };
  enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, ReleaseAll };
  struct Event {
    Kind kind = Kind::PointerMove;
    Source source = Source::Platform;
    int pointerId = 0;
    glm::vec2 position{0.0f};
    Key key = Key::Other;
  };
  static constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::F12) + 1;
  using KeySet = std::bitset<kKeyCount>;
  static bool Bit(const KeySet& set, Key key) { return set.test(static_cast<std::size_t>(key)); }

  void Enqueue(const Event& event) { queue_.push_back(event); }
  // False when the event must wait for the next frame.
  bool Apply(const Event& event);
  bool ApplyPointerDown(const Event& event);
  bool ApplyPointerUp(const Event& event);
  bool ApplyKey(const Event& event, bool down);
  bool ApplyReleaseAll();
  void PlayReplay(int frame);
  void ApplyScreenSize(glm::vec2 size);
  void Record(int frame, const Event& event) const;

  glm::vec2 screenSize_{540.0f, 960.0f};
  std::vector<Event> queue_;
  std::vector<ScriptedInputEvent> script_;
  std::size_t scriptNext_ = 0;
  ProgramInput program_{*this};
  Recorder recorder_;
  glm::vec2 recordedScreenSize_{0.0f};
  std::vector<InputRecord> replay_;
  std::size_t replayNext_ = 0;
  bool replaying_ = false;

  bool pointerDown_ = false;
  bool pointerHeld_ = false;
  bool pointerUp_ = false;
  Source pointerSource_ = Source::Platform;
  int pointerId_ = 0;
  glm::vec2 position_{0.0f};
  glm::vec2 frameStartPosition_{0.0f};
  glm::vec2 pressPosition_{0.0f};
  glm::vec2 delta_{0.0f};
  KeySet keysDown_, keysHeld_, keysUp_;
};

// Creates the module on the engine and steps it in FrameStage::Input.
Input& InstallInput(Engine& engine, InputDef def = {});

}  // namespace engine
