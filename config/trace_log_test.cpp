/*
 * Checks WriteLog in three ways: nothing is written without a sink; a message longer than the 64
 * KiB buffer is cut rather than overrun; and after one failed write no further write is tried
 * until SetLogSink is called again.
 */
#include "config/trace_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "config/log_capture.h"

namespace {

TEST(WriteLog, WritesOnlyWhileASinkIsSet) {
  WriteLog("dropped %d\n", 1);
  LogCapture log;
  WriteLog("Undefined AUDIO card type '%s'\n", "surround");
  log.Stop();
  WriteLog("dropped too\n");
  EXPECT_EQ(log.Text(), "Undefined AUDIO card type 'surround'\n");
}

TEST(WriteLog, LongMessageIsCutAtTheBufferNeverOverrun) {
  LogCapture log;
  std::string big(100000, 'x');
  WriteLog("%s", big.c_str());
  log.Stop();
  std::string got = log.Text();
  // The buffer holds 65536 bytes and vsnprintf keeps one for the terminating zero, which leaves
  // 65535 characters of the 100000.
  EXPECT_EQ(got.size(), 65535u);
  EXPECT_EQ(got.find_first_not_of('x'), std::string::npos);
}

// A log file that refuses every write and counts the attempts.
struct RefusingFile {
  int attempts = 0;
  static ssize_t Write(void* cookie, const char*, size_t) {
    ++static_cast<RefusingFile*>(cookie)->attempts;
    return -1;
  }
  std::FILE* Open() {
    cookie_io_functions_t io{};
    io.write = &RefusingFile::Write;
    std::FILE* f = fopencookie(this, "w", io);
    // The file is unbuffered, so each WriteLog reaches Write at once; with a buffer, the refusal
    // would only show when the buffer is flushed.
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
  }
};

TEST(WriteLog, StopsAfterTheFirstFailedWriteUntilTheSinkIsSetAgain) {
  RefusingFile refusing;
  std::FILE* bad = refusing.Open();
  ASSERT_NE(bad, nullptr);
  SetLogSink(bad);
  WriteLog("first %d\n", 1);
  const int firstAttempts = refusing.attempts;  // the C library may retry within one write
  EXPECT_GT(firstAttempts, 0);
  WriteLog("second\n");
  WriteLog("third\n");
  EXPECT_EQ(refusing.attempts, firstAttempts);

  LogCapture log;  // a new sink writes again
  WriteLog("after\n");
  log.Stop();
  EXPECT_EQ(log.Text(), "after\n");
  // Clears the error flag that the refused writes left on the stream before it is set as the sink
  // again.
  std::clearerr(bad);
  SetLogSink(bad);
  WriteLog("once more\n");
  SetLogSink(nullptr);
  // SetLogSink forgot the earlier failure, so "once more" was attempted and the count rose.
  EXPECT_GT(refusing.attempts, firstAttempts);
  std::fclose(bad);
}

}  // namespace
