#include "io/keyword_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Row {
  const char* aliases;
  int32_t payload;
};

TEST(FindKeywordEntry, PlainRowsOrGroupHeadsAtDepthZero) {
  // A nested group (B .. C) sits between the plain rows; its head is visible
  // only to group lookups and its inside to neither.
  const Row table[] = {{"ALPHA\nAlpha", 1}, {"+BETA", 2}, {"BRAVO", 3},
                       {"-CHARLIE", 4},     {"DELTA", 5}, {"ALPHA2", 6}};
  struct Case {
    const char* key;
    bool plain;
    int32_t row;
  };
  const Case cases[] = {
      {"ALPHA", true, 0},  {"Alpha", true, 0},  {"ALPHA2", true, 5}, {"AL", true, 0},
      {"DELTA", true, 4},  {"BRAVO", true, -1}, {"BETA", true, -1},  {"BETA", false, 1},
      {"B", false, 1},     {"ALPHA", false, -1}, {"alpha", true, -1}, {"", true, -1},
      {nullptr, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key ? c.key : "(null)") + (c.plain ? " plain" : " heads"));
    EXPECT_EQ(FindKeywordEntry(table, 6, c.key, c.plain), c.row);
  }
}

}  // namespace
