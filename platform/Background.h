#pragma once
// Work that would stall a frame (parsing a large server answer, decoding a picture) runs on a
// worker thread; its result is picked up on the main loop by the routine or poller that waits
// for it, so the game still only ever touches its state there.
//
//   auto parsed = rt::InBackground([text] { return Parse(text); });
//   co_await rt::WaitFor(parsed);
//   Use(parsed->value());
//
// Where there are no threads (a browser build), or when asked so, a job runs at once, inline,
// and is done before InBackground returns.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/Routine.h"

namespace rt {

class BackgroundJobs {
 public:
#ifdef __EMSCRIPTEN__
  static constexpr bool kThreadsAvailable = false;
#else
  static constexpr bool kThreadsAvailable = true;
#endif

  // The jobs of the whole process: one worker, started with the first job.
  static BackgroundJobs& Shared();

  explicit BackgroundJobs(bool threaded = kThreadsAvailable) : threaded_(threaded) {}
  ~BackgroundJobs();
  BackgroundJobs(const BackgroundJobs&) = delete;
  BackgroundJobs& operator=(const BackgroundJobs&) = delete;

  bool threaded() const { return threaded_; }
  // Runs `job` on the worker (or now, inline).
  void Post(std::function<void()> job);
  // Waits (in wall time) until every job posted so far has run: for tests and tools that
  // step frames and want each to see what is ready.
  void WaitIdle();

 private:
  void Run();

  const bool threaded_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false, stopping_ = false;
  std::thread worker_;
};

// A result that comes later; read value() only once isDone().
template <class T>
class Pending {
 public:
  bool isDone() const { return done_.load(std::memory_order_acquire); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }

  void Set(T value) {
    value_.emplace(std::move(value));
    done_.store(true, std::memory_order_release);
  }

 private:
  std::optional<T> value_;
  std::atomic<bool> done_{false};
};

template <class F>
auto InBackground(F job, BackgroundJobs& jobs = BackgroundJobs::Shared())
    -> std::shared_ptr<Pending<std::invoke_result_t<F&>>> {
  auto pending = std::make_shared<Pending<std::invoke_result_t<F&>>>();
  jobs.Post([pending, job = std::move(job)]() mutable { pending->Set(job()); });
  return pending;
}

// Resumes a routine once the result is there (see WaitFor of a web transfer for why this is a
// function and not a lambda in the co_await).
template <class T>
detail::WaitAwaiter WaitFor(const std::shared_ptr<Pending<T>>& pending) {
  return WaitUntil([pending] { return pending->isDone(); });
}

}  // namespace rt
