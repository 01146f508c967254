// Work off the main loop: on the worker when there are threads, inline when there are none.
#include <thread>

#include <gtest/gtest.h>

#include "platform/Background.h"

namespace {

TEST(BackgroundTest, JobsRunOnTheWorkerOrInlineWithoutThreads) {
  const auto main = std::this_thread::get_id();
  rt::BackgroundJobs inlineJobs(false);
  const auto now = rt::InBackground([] { return std::this_thread::get_id(); }, inlineJobs);
  ASSERT_TRUE(now->isDone()) << "without threads the job is done before it is handed back";
  EXPECT_EQ(now->value(), main);

  rt::BackgroundJobs worker(true);
  const auto later = rt::InBackground([] { return std::this_thread::get_id(); }, worker);
  const auto second = rt::InBackground([] { return 42; }, worker);
  worker.WaitIdle();
  ASSERT_TRUE(later->isDone());
  ASSERT_TRUE(second->isDone());
  EXPECT_NE(later->value(), main);
  EXPECT_EQ(second->value(), 42);
}

}  // namespace
