#include "config/trace_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string Contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

TEST(WriteLog, WritesOnlyWhileASinkIsSet) {
  WriteLog("dropped %d\n", 1);
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  SetLogSink(f);
  WriteLog("Undefined AUDIO card type '%s'\n", "surround");
  SetLogSink(nullptr);
  WriteLog("dropped too\n");
  EXPECT_EQ(Contents(f), "Undefined AUDIO card type 'surround'\n");
  std::fclose(f);
}

TEST(WriteLog, LongMessageIsCutAtTheBufferNeverOverrun) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  SetLogSink(f);
  std::string big(100000, 'x');
  WriteLog("%s", big.c_str());
  SetLogSink(nullptr);
  std::string got = Contents(f);
  EXPECT_EQ(got.size(), 65535u);
  EXPECT_EQ(got.find_first_not_of('x'), std::string::npos);
  std::fclose(f);
}

}  // namespace
