#pragma once
// Timed routines: coroutines that a behaviour starts and the frame loop resumes. A routine runs
// at once up to its first wait; after that only the frame loop resumes it, and it ends with the
// behaviour that owns it (removed, or its object deactivated).
//
//   rt::Routine Blink() {
//     while (true) { co_await rt::WaitSeconds(0.5f); Toggle(); }
//   }
//   ...  StartRoutine(Blink());
//
// Don't give a routine reference parameters or lambda captures that must outlive its first wait.
// Never write a lambda inside a co_await expression (`co_await rt::WaitUntil([x] {...})`):
// g++ 12 destroys such a temporary twice. Build the awaiter in a function of its own and
// co_await its result, as rt::WaitFor does for web transfers.
#include <exception>
#include <functional>
#include <utility>

#include "platform/Coro.h"

namespace rt {

// What a suspended routine is waiting for. Amounts are relative until the scheduler takes the
// routine up, which turns them into a deadline on its clock.
struct RoutineWait {
  enum class Kind { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, Until };
  Kind kind = Kind::None;
  double seconds = 0;
  std::function<bool()> until;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() {
      return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_never initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool done() const { return !handle_ || handle_.done(); }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Seconds of game time: stands still while the time scale is 0.
inline detail::WaitAwaiter WaitSeconds(double seconds) {
  return {{RoutineWait::Kind::GameSeconds, seconds, {}}};
}
// Seconds of real time: runs on whatever the time scale.
inline detail::WaitAwaiter WaitRealSeconds(double seconds) {
  return {{RoutineWait::Kind::RealSeconds, seconds, {}}};
}
inline detail::WaitAwaiter NextFrame() {
  return {{RoutineWait::Kind::NextFrame, 0, {}}};
}
inline detail::WaitAwaiter EndOfFrame() {
  return {{RoutineWait::Kind::EndOfFrame, 0, {}}};
}
// Polled once a frame; resumes on the first frame the condition holds. Call it from a helper
// function, not with a lambda written in the co_await itself (see the top of this file).
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
  return {{RoutineWait::Kind::Until, 0, std::move(condition)}};
}

}  // namespace rt
