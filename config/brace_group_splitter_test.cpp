/*
 * Checks that groups are counted at the outermost level only, that a smaller index restarts the
 * scan, and the result codes for malformed, empty, null and custom-delimiter input.
 */
#include "config/brace_group_splitter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BraceGroupSplitter, CountsTopLevelGroupsOnly) {
  BraceGroupSplitter s("a{b}c{d{e}}", nullptr);
  std::string out;
  EXPECT_EQ(s.GetGroup(0, &out), 1);
  EXPECT_EQ(out, "b");
  EXPECT_EQ(s.GetGroup(1, &out), 1);
  EXPECT_EQ(out, "d{e}");
  // Preset so that the next check proves a -1 result writes nothing to out.
  out = "kept";
  EXPECT_EQ(s.GetGroup(2, &out), -1);
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(s.GetGroup(1, &out), 1);
  EXPECT_EQ(out, "d{e}");
  EXPECT_EQ(s.GetGroup(0, &out), 1) << "a smaller number starts again";
  EXPECT_EQ(out, "b");
  EXPECT_TRUE(s.IsAbsent(2));
  EXPECT_FALSE(s.IsAbsent(1));
  EXPECT_TRUE(s.GetGroupText(1, &out));
  EXPECT_EQ(out, "d{e}");
}

TEST(BraceGroupSplitter, Results) {
  struct Case {
    const char* text;
    const char* delimiters;
    int32_t n;
    int32_t result;
    const char* group;
  };
  // Every failing case expects out to stay empty; "{a}{b" with n 0 succeeds because the scan stops
  // at group 0 before reaching the unclosed one.
  const Case cases[] = {
      {"x}{a}", nullptr, 0, 0, ""},      // closer before any opener
      {"{a}{b", nullptr, 1, 0, ""},      // last group not closed
      {"{a}{b", nullptr, 0, 1, "a"},
      {"{}", nullptr, 0, 1, ""},
      {"", nullptr, 0, -1, ""},
      {nullptr, nullptr, 0, 1, ""},      // a null text reads as "{}"
      {"(a)[b](c)", "()", 1, 1, "c"},
      {"{a}", "(", 0, 1, "a"},           // too short a pair falls back to braces
      {"{a}", nullptr, -1, -1, ""},
  };
  for (const Case& c : cases) {
    // The trace names the failing case, since one loop runs them all.
    SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " n=" + std::to_string(c.n));
    BraceGroupSplitter s(c.text, c.delimiters);
    std::string out;
    EXPECT_EQ(s.GetGroup(c.n, &out), c.result);
    EXPECT_EQ(out, c.group);
  }
}

}  // namespace
