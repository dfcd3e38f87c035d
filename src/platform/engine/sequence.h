#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//   Task Completed() {
//     co_await WaitSeconds(2.3f);      // game time, follows the time scale
//     co_await WaitRealSeconds(1.0f);  // real time
//     co_await NextFrame();
//   }
//   StartSequence(Completed(), "Completed");
//
// A started sequence runs at once up to its first wait. The world resumes due
// sequences once per frame, after the updates. Deactivating or destroying the
// owner ends its sequences without their remaining steps (their frames are
// destroyed, running only destructors). An exception escaping a sequence is
// not swallowed: it is rethrown from the frame that resumed it.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace eng {

class Component;

struct Wake {
  enum class Kind { Now, GameTime, RealTime, Frame };
  Kind kind = Kind::Now;
  double at = 0;  // game or real time, or frame number
};

class Task {
 public:
  struct promise_type {
    Wake wake;
    double delay = 0;  // of the pending wait; the scheduler turns it into `wake`
    std::exception_ptr error;
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Task() { Reset(); }
  Handle Release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return bool(h_); }

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

namespace detail {
struct WaitAwaiter {
  Wake::Kind kind;
  double amount;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const noexcept {
    h.promise().wake.kind = kind;
    h.promise().delay = amount;
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits `seconds` of game time (scaled by the global time scale).
inline detail::WaitAwaiter WaitSeconds(double seconds) { return {Wake::Kind::GameTime, seconds}; }
// Waits `seconds` of real, unscaled time.
inline detail::WaitAwaiter WaitRealSeconds(double seconds) { return {Wake::Kind::RealTime, seconds}; }
// Waits until the next frame's sequence phase.
inline detail::WaitAwaiter NextFrame() { return {Wake::Kind::Frame, 1}; }

}  // namespace eng
