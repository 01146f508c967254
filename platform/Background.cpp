/*
 * Post queues jobs for one worker, started on first use, which runs them in order outside the
 * mutex; unthreaded, Post runs them inline.
 */
#include "platform/Background.h"

namespace rt {

BackgroundJobs& BackgroundJobs::Shared() {
  static BackgroundJobs jobs;
  return jobs;
}

BackgroundJobs::~BackgroundJobs() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Run returns only on an empty queue, so this join waits for jobs still queued.
  if (worker_.joinable()) worker_.join();
}

void BackgroundJobs::Post(std::function<void()> job) {
  if (!threaded_) {
    job();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void BackgroundJobs::WaitIdle() {
  if (!threaded_) return;
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void BackgroundJobs::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, and nothing left to do
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    // With the last job popped the queue is empty, so this alone keeps WaitIdle waiting.
    busy_ = true;
    // A job may itself Post, which locks this mutex.
    lock.unlock();
    job();
    job = nullptr;  // what it held goes before the next one starts
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

}  // namespace rt
