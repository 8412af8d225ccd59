#include "config/trace_log.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(got.size(), 65535u);
  EXPECT_EQ(got.find_first_not_of('x'), std::string::npos);
}

}  // namespace
