#pragma once
// Timed sequences as C++20 coroutines.
//
//   engine::Sequence Blink() {
//     co_await engine::Seconds(0.5f);     // scaled: stands still at time scale 0
//     co_await engine::RealSeconds(1.0f); // unscaled: runs on during a pause
//     co_await engine::NextFrame();
//     co_await engine::Until([this] { return ready; });
//     co_await OtherSequence();           // runs a nested sequence to its end
//   }
//   StartSequence(Blink());
//
// Mind GCC 12: a temporary with a non-trivial destructor inside a co_await
// expression (a lambda capturing a shared_ptr, passed straight to Until) is
// destroyed twice. Name such an awaiter first:
//   auto loaded = engine::Until([op] { return op->IsDone(); });
//   co_await loaded;
//
// A sequence belongs to the component that started it: it stops, and its
// frame is released, when that component is destroyed or its object is
// deactivated. Due sequences resume in the Sequences stage of the frame.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

using SequenceId = std::uint64_t;

// What a suspended sequence waits for.
struct SequenceWait {
  enum class Kind { None, NextFrame, Scaled, Real, Until };
  Kind kind = Kind::None;
  double until = 0.0;  // target time for Scaled / Real
  float seconds = 0.0f;
  bool armed = false;  // set by the runner when the wait begins
  std::function<bool()> predicate;
};

class Sequence {
 public:
  struct promise_type {
    SequenceWait wait;
    std::coroutine_handle<promise_type> child;  // a nested sequence being awaited
    std::coroutine_handle<> parent;             // who awaits this one
    std::exception_ptr error;

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { Reset(); }

  Handle Release() { return std::exchange(handle_, {}); }
  bool Valid() const { return static_cast<bool>(handle_); }

  // Awaiting a sequence inside another runs it to its end first.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  void await_suspend(Handle awaiting) noexcept {
    awaiting.promise().child = handle_;
    handle_.promise().parent = awaiting;
    awaiting.promise().wait = {};
  }
  void await_resume() {
    if (!handle_) return;
    if (auto parent = handle_.promise().parent)
      Handle::from_address(parent.address()).promise().child = {};
    if (handle_.promise().error) std::rethrow_exception(handle_.promise().error);
  }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  SequenceWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) noexcept { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter NextFrame() {
  return {SequenceWait{SequenceWait::Kind::NextFrame, 0.0, 0.0f, false, {}}};
}
inline detail::WaitAwaiter Seconds(float seconds) {
  return {SequenceWait{SequenceWait::Kind::Scaled, 0.0, seconds, false, {}}};
}
inline detail::WaitAwaiter RealSeconds(float seconds) {
  return {SequenceWait{SequenceWait::Kind::Real, 0.0, seconds, false, {}}};
}
inline detail::WaitAwaiter Until(std::function<bool()> predicate) {
  return {SequenceWait{SequenceWait::Kind::Until, 0.0, 0.0f, false, std::move(predicate)}};
}

}  // namespace engine
