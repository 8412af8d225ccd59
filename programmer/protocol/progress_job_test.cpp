#include "programmer/protocol/progress_job.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

TEST(JobRecordPause, WaitsItsTimeUnlessAbortedAndNothingForNoTime) {
  JobRecord job;
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(job.Pause(30));
  EXPECT_GE(MillisecondsSince(start), 29.0);

  // Jobs run with pauses set to 0 (tests, benchmarks): each one used to
  // sleep for the timer's slack at least, 50 µs and more.
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10000; ++i) {
    ASSERT_TRUE(job.Pause(0));
    ASSERT_TRUE(job.Pause(-5));
  }
  EXPECT_LT(MillisecondsSince(start), 200.0);

  std::thread user([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    job.Abort();
  });
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(job.Pause(20000));
  EXPECT_LT(MillisecondsSince(start), 5000.0);
  user.join();
  EXPECT_FALSE(job.Pause(0));
  EXPECT_FALSE(job.Pause(-1));
}

}  // namespace
