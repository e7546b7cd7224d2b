/*
 * Turns events from the platform, a script, the program or a replay into per-frame pointer and key
 * state. The sources append to one queue, and Update drains it in order once per frame, after
 * clearing the last frame's down and up flags. An Apply method that returns false stops the drain,
 * so that event and those behind it stay queued for the next Update. Applied events go to the
 * recorder with the frame they took effect in, which is what a replay later feeds back through the
 * same queue.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <memory>

#include "engine/core/engine.h"

namespace engine {

// ---------------------------------------------------------------- program

void ProgramInput::Press(glm::vec2 position) {
  // This position and held_ change at once, while Input's own state follows at the next Update.
  position_ = position;
  held_ = true;
  input_.Enqueue({Input::Kind::PointerDown, Input::Source::Program, 0, position, Key::Other});
}

void ProgramInput::MoveTo(glm::vec2 position) {
  position_ = position;
  input_.Enqueue({Input::Kind::PointerMove, Input::Source::Program, 0, position, Key::Other});
}

void ProgramInput::Release() {
  held_ = false;
  input_.Enqueue({Input::Kind::PointerUp, Input::Source::Program, 0, position_, Key::Other});
}

void ProgramInput::KeyDown(Key key) {
  input_.Enqueue({Input::Kind::KeyDown, Input::Source::Program, 0, {}, key});
}

void ProgramInput::KeyUp(Key key) {
  input_.Enqueue({Input::Kind::KeyUp, Input::Source::Program, 0, {}, key});
}

// ---------------------------------------------------------------- input

Input::Input(InputDef def) {
  ApplyScreenSize(def.screenSize);
}

glm::vec2 Input::PointerFraction() const {
  // ApplyScreenSize keeps both sides at 1 or more, so this never divides by zero. On a 540 x 960
  // screen, (270, 240) gives (0.5, 0.25).
  return position_ / screenSize_;
}

void Input::SetScreenSize(glm::vec2 size) {
  if (!replaying_) ApplyScreenSize(size);
}

void Input::ApplyScreenSize(glm::vec2 size) {
  // Written as a negated >= so that NaN is refused too; the previous size then stays.
  if (!(size.x >= 1.0f) || !(size.y >= 1.0f)) return;
  screenSize_ = size;
}

void Input::PushPlatformEvent(const PlatformEvent& e) {
  if (replaying_) return;
  Event event{Kind::PointerMove, Source::Platform, e.pointerId, e.position, e.key};
  switch (e.type) {
    case PlatformEventType::PointerDown:
      event.kind = Kind::PointerDown;
      break;
    case PlatformEventType::PointerMove:
      event.kind = Kind::PointerMove;
      break;
    case PlatformEventType::PointerUp:
      event.kind = Kind::PointerUp;
      break;
    case PlatformEventType::KeyDown:
      if (e.repeat) return;
      event.kind = Kind::KeyDown;
      break;
    case PlatformEventType::KeyUp:
      event.kind = Kind::KeyUp;
      break;
    case PlatformEventType::FocusLost:
      event.kind = Kind::ReleaseAll;
      break;
    case PlatformEventType::Resized:
      // Takes effect at once instead of queueing; a recorder hears of it in the next Update.
      SetScreenSize(glm::vec2(e.size));
      return;
    default:
      return;
  }
  Enqueue(event);
}

void Input::SetRecorder(Recorder recorder) {
  recorder_ = std::move(recorder);
  // No accepted size is zero, so the next Update is sure to record the current one for the new
  // recorder.
  recordedScreenSize_ = glm::vec2(0.0f);
}

void Input::SetReplay(std::vector<InputRecord> records) {
  replay_ = std::move(records);
  replayNext_ = 0;
  replaying_ = true;
  queue_.clear();
}

void Input::PlayReplay(int frame) {
  // Whatever the other sources pushed is not part of the recorded run.
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                              [](const Event& e) { return e.source != Source::Replay; }),
               queue_.end());
  // Needs the records sorted by frame, as it stops at the first one still ahead. Using <= also
  // picks up records of frames that were skipped.
  for (; replayNext_ < replay_.size() && replay_[replayNext_].frame <= frame; ++replayNext_) {
    const InputRecord& r = replay_[replayNext_];
    Kind kind = Kind::PointerMove;
    switch (r.kind) {
      case InputRecord::Kind::ScreenSize:
        ApplyScreenSize(r.position);
        continue;
      case InputRecord::Kind::PointerDown:
        kind = Kind::PointerDown;
        break;
      case InputRecord::Kind::PointerMove:
        kind = Kind::PointerMove;
        break;
      case InputRecord::Kind::PointerUp:
        kind = Kind::PointerUp;
        break;
      case InputRecord::Kind::KeyDown:
        kind = Kind::KeyDown;
        break;
      case InputRecord::Kind::KeyUp:
        kind = Kind::KeyUp;
        break;
      case InputRecord::Kind::ReleaseAll:
        kind = Kind::ReleaseAll;
        break;
    }
    // Marked as Replay so that the purge above spares it if it has to wait for a later frame.
    Enqueue({kind, Source::Replay, r.pointerId, r.position, r.key});
  }
}

void Input::Record(int frame, const Event& event) const {
  InputRecord::Kind kind = InputRecord::Kind::PointerMove;
  switch (event.kind) {
    case Kind::PointerDown:
      kind = InputRecord::Kind::PointerDown;
      break;
    case Kind::PointerMove:
      kind = InputRecord::Kind::PointerMove;
      break;
    case Kind::PointerUp:
      kind = InputRecord::Kind::PointerUp;
      break;
    case Kind::KeyDown:
      kind = InputRecord::Kind::KeyDown;
      break;
    case Kind::KeyUp:
      kind = InputRecord::Kind::KeyUp;
      break;
    case Kind::ReleaseAll:
      kind = InputRecord::Kind::ReleaseAll;
      break;
  }
  // Fields that mean nothing for the kind get fixed values, so stray data in an event cannot make
  // two records compare unequal.
  const bool pointer = kind == InputRecord::Kind::PointerDown ||
                       kind == InputRecord::Kind::PointerMove ||
                       kind == InputRecord::Kind::PointerUp;
  const bool key = kind == InputRecord::Kind::KeyDown || kind == InputRecord::Kind::KeyUp;
  recorder_({frame, kind, pointer ? event.pointerId : 0, pointer ? event.position : glm::vec2(0.0f),
             key ? event.key : Key::Other});
}

void Input::SetScript(const InputScript& script) {
  script_ = script.Events();
  scriptNext_ = 0;
}

void Input::Update(int frame) {
  pointerDown_ = false;
  pointerUp_ = false;
  keysDown_.reset();
  keysUp_.reset();
  // Taken before any event is applied, as the base for this frame's movement.
  frameStartPosition_ = position_;

  // Runs before the size check below, so a replayed size change is recorded in the same frame.
  if (replaying_) PlayReplay(frame);
  if (recorder_ && screenSize_ != recordedScreenSize_) {
    recordedScreenSize_ = screenSize_;
    recorder_({frame, InputRecord::Kind::ScreenSize, 0, screenSize_, Key::Other});
  }

  // Script events join behind whatever is already queued. During a replay the script does not
  // advance.
  for (; !replaying_ && scriptNext_ < script_.size() && script_[scriptNext_].frame <= frame;
       ++scriptNext_) {
    const ScriptedInputEvent& s = script_[scriptNext_];
    Kind kind = Kind::PointerMove;
    switch (s.action) {
      case InputAction::PointerDown:
        kind = Kind::PointerDown;
        break;
      case InputAction::PointerMove:
        kind = Kind::PointerMove;
        break;
      case InputAction::PointerUp:
        kind = Kind::PointerUp;
        break;
      case InputAction::KeyDown:
        kind = Kind::KeyDown;
        break;
      case InputAction::KeyUp:
        kind = Kind::KeyUp;
        break;
    }
    Enqueue({kind, Source::Script, 0, s.position, s.key});
  }

  // In arrival order; the first event that would undo a change made this
  // frame waits, with everything after it, for the next frame.
  std::size_t applied = 0;
  // A down, up and down queued together take three frames: the up waits because pointerDown_ is
  // set, and the second down waits because pointerUp_ is set. Each Update clears those flags and
  // lets the next one through.
  while (applied < queue_.size() && Apply(queue_[applied])) {
    if (recorder_) Record(frame, queue_[applied]);
    ++applied;
  }
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(applied));

  // On a press frame the jump from the old position is left out. If the pointer was last at (100,
  // 100), goes down at (300, 500) and moves to (310, 500) in the same frame, the movement is (10,
  // 0).
  delta_ = position_ - (pointerDown_ ? pressPosition_ : frameStartPosition_);
}

bool Input::Apply(const Event& event) {
  switch (event.kind) {
    case Kind::PointerDown:
      return ApplyPointerDown(event);
    case Kind::PointerUp:
      return ApplyPointerUp(event);
    case Kind::PointerMove:
      // Moves of a second finger are not the followed pointer's.
      if (!pointerHeld_ || (event.source == pointerSource_ && event.pointerId == pointerId_))
        position_ = event.position;
      return true;
    case Kind::KeyDown:
      return ApplyKey(event, true);
    case Kind::KeyUp:
      return ApplyKey(event, false);
    case Kind::ReleaseAll:
      return ApplyReleaseAll();
  }
  return true;
}

bool Input::ApplyPointerDown(const Event& event) {
  if (pointerHeld_) return true;  // another finger while one is followed
  if (pointerUp_) return false;   // released this frame: press again next frame
  pointerHeld_ = true;
  pointerDown_ = true;
  pointerSource_ = event.source;
  pointerId_ = event.pointerId;
  position_ = event.position;
  pressPosition_ = event.position;
  return true;
}

bool Input::ApplyPointerUp(const Event& event) {
  // Source and id must both match, since a script and the program both use id 0. An up from
  // another pointer is used up without effect.
  if (!pointerHeld_ || event.source != pointerSource_ || event.pointerId != pointerId_) return true;
  if (pointerDown_) return false;  // pressed this frame: release next frame
  pointerHeld_ = false;
  pointerUp_ = true;
  position_ = event.position;
  return true;
}

bool Input::ApplyKey(const Event& event, bool down) {
  if (event.key == Key::Other) return true;
  const auto bit = static_cast<std::size_t>(event.key);
  if (keysHeld_.test(bit) == down) return true;  // already in that state
  // One change per key per frame: a key that went down this frame has its up held back, and the
  // reverse.
  if (keysDown_.test(bit) || keysUp_.test(bit)) return false;
  keysHeld_.set(bit, down);
  (down ? keysDown_ : keysUp_).set(bit);
  return true;
}

bool Input::ApplyReleaseAll() {
  // A pointer or key pressed this frame must be seen as held first, so the whole release waits.
  if (pointerDown_ || (keysHeld_ & keysDown_).any()) return false;
  if (pointerHeld_) {
    pointerHeld_ = false;
    pointerUp_ = true;
  }
  // Merged in, so keys that already went up this frame keep their flag.
  keysUp_ |= keysHeld_;
  keysHeld_.reset();
  return true;
}

Input& InstallInput(Engine& engine, InputDef def) {
  Input& input = engine.SetModule(std::make_shared<Input>(def));
  Engine* e = &engine;
  // The system holds a reference to the module and a pointer to the engine, so both must outlive
  // it. The frame number is read on each run.
  engine.AddSystem(FrameStage::Input, [&input, e] { input.Update(e->GetTime().frameCount); });
  return input;
}

}  // namespace engine
