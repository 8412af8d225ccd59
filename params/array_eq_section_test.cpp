/*
 * Exercises statement parsing, reading the section, sorting, lookup and install through the public
 * functions only. Each lookup test installs its rows first, because LookupArrayEQ reads the table
 * of the last install. A log capture checks what a missing or malformed section writes.
 */
#include "params/array_eq_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/log_capture.h"
#include "config/section_splitter.h"

namespace {

ConfigTextCursor Cursor(const std::string& text) {
  return ConfigTextCursor(text.c_str(), text.c_str() + text.size(), true);
}

// A failed fatal assertion returns only from this helper; gtest still records the test as failed.
void Install(const std::vector<ArrayEQParam>& rows) {
  Ref<IArrayEQParamSet> set;
  ASSERT_TRUE(CreateArrayEQParamSet(rows.data(), rows.data() + rows.size(), &set));
  ASSERT_TRUE(set->Install());
}

// The B, C, D a lookup finds, or an empty vector.
std::vector<float> Found(int32_t key, float value) {
  const float* bcd = LookupArrayEQ(key, value);
  if (!bcd) return {};
  return {bcd[0], bcd[1], bcd[2]};
}

TEST(ArrayEQSection, StatementSyntax) {
  struct Case {
    const char* text;
    bool ok;
    ArrayEQParam row;
  };
  // The separators may be commas, semicolons or slashes, and comments may sit inside the group.
  // Failures cover a key with a fraction, a missing separator, too few or too many numbers, an
  // unclosed group and text with no group at all.
  const Case cases[] = {
      // The third number is D, the fourth C.
      {"{2, 30, 1.5, 7, 8}", true, {2, 30.0f, {1.5f, 8.0f, 7.0f}}},
      {"( -1 ; .5 ; -2 ; 3. ; 4 )", true, {-1, 0.5f, {-2.0f, 4.0f, 3.0f}}},
      {"[1/2/3/4/5] what follows the group is not read", true, {1, 2.0f, {3.0f, 5.0f, 4.0f}}},
      {"{2, 30, # angle\n 1.5, 7, 8 # the last\n}", true, {2, 30.0f, {1.5f, 8.0f, 7.0f}}},
      {"{1, 1e3, 0, 0, 0}", false, {}},
      {"{1, 2, 3, 4}", false, {}},
      {"{1, 2, 3, 4, 5, 6}", false, {}},
      {"{1 2, 3, 4, 5}", false, {}},
      {"{1.5, 2, 3, 4, 5}", false, {}},
      {"{x, 2, 3, 4, 5}", false, {}},
      {"{1, 2, 3, 4, 5", false, {}},
      {"1, 2, 3, 4, 5", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Seeded with 77 and 7s so that a failed parse can be shown to leave the row untouched.
    ArrayEQParam row{77, 7.0f, {7.0f, 7.0f, 7.0f}};
    ASSERT_EQ(ParseArrayEQStatement(Cursor(c.text), &row), c.ok);
    const ArrayEQParam expected = c.ok ? c.row : ArrayEQParam{77, 7.0f, {7.0f, 7.0f, 7.0f}};
    EXPECT_EQ(row.key, expected.key);
    EXPECT_EQ(row.a, expected.a);
    EXPECT_EQ(std::vector<float>(row.bcd, row.bcd + 3),
              std::vector<float>(expected.bcd, expected.bcd + 3));
  }
}

// After sorting, (1,45) comes before (2,30). Key 1 with value 46 runs past key 1's only row into
// (2,30); key 2 with value 31 runs past the end and finds nothing.
TEST(ArrayEQSection, SectionRowsAreSortedByKeyThenA) {
  const std::string body = "{2, 30, 1.5, 7, 8};\n{1, 45, 0, 0, 0};  # the end\n";
  std::map<std::string, ConfigTextCursor> sections{{"ArrayEQ", Cursor(body)}};
  std::vector<ArrayEQParam> rows;
  ASSERT_TRUE(ReadArrayEQSection(sections, &rows));
  ASSERT_EQ(rows.size(), 2u);
  Install(rows);
  EXPECT_EQ(Found(1, 0.0f), (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(Found(1, 46.0f), (std::vector<float>{1.5f, 8.0f, 7.0f})) << "the next key's row";
  EXPECT_EQ(Found(2, 30.0f), (std::vector<float>{1.5f, 8.0f, 7.0f}));
  EXPECT_EQ(Found(2, 31.0f), std::vector<float>{});
}

TEST(ArrayEQSection, LookupFindsTheFirstRowNotBelowKeyAndValue) {
  // Out of order, with two rows equal in key and A: the first written wins.
  Install({{4, 10.0f, {40.0f, 41.0f, 42.0f}},
           {3, 60.0f, {60.0f, 61.0f, 62.0f}},
           {3, 30.0f, {30.0f, 31.0f, 32.0f}},
           {3, 30.0f, {35.0f, 36.0f, 37.0f}}});
  struct Case {
    int32_t key;
    float value;
    std::vector<float> bcd;
  };
  // Key 3 with value -5 finds (3,30). Key 2 with value 99 finds (3,30), because no row has key 2.
  // Key 5 lies beyond every row and gives null. The two (3,30) rows keep their written order, so
  // 30, 31, 32 is returned.
  const Case cases[] = {
      {3, 45.0f, {60.0f, 61.0f, 62.0f}},
      {3, 70.0f, {40.0f, 41.0f, 42.0f}},
      {3, 30.0f, {30.0f, 31.0f, 32.0f}},
      {3, -5.0f, {30.0f, 31.0f, 32.0f}},
      {2, 99.0f, {30.0f, 31.0f, 32.0f}},
      {4, 10.0f, {40.0f, 41.0f, 42.0f}},
      {5, 0.0f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << ", " << c.value);
    EXPECT_EQ(Found(c.key, c.value), c.bcd);
  }
  // The set keeps its own copy: the table follows the last install only.
  Install({});
  EXPECT_EQ(LookupArrayEQ(3, 0.0f), nullptr);
}

// An empty section map stands for a design without the section. The result is true and rows stays
// empty.
TEST(ArrayEQSection, MissingAndMalformedSections) {
  std::vector<ArrayEQParam> rows;
  {
    LogCapture log;
    EXPECT_TRUE(ReadArrayEQSection({}, &rows));
    EXPECT_EQ(log.Text(), "No ArrayEQ section.\n");
    EXPECT_TRUE(rows.empty());
  }
  // Every statement is read; a bad one fails the section without a word in
  // the log.
  const std::string body = "{1, 2, 3, 4, 5};{1, 2, 3};;{2, 2, 3, 4, 5}";
  std::map<std::string, ConfigTextCursor> sections{{"ArrayEQ", Cursor(body)}};
  LogCapture log;
  // The statement with only three numbers fails, but the two five-number statements are still
  // appended.
  EXPECT_FALSE(ReadArrayEQSection(sections, &rows));
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_EQ(log.Text(), "");
}

TEST(ArrayEQSection, CreateRefusesAnInvertedRange) {
  ArrayEQParam rows[2] = {};
  Ref<IArrayEQParamSet> set;
  EXPECT_FALSE(CreateArrayEQParamSet(rows + 2, rows, &set));
  // The refused call leaves set without an object.
  EXPECT_FALSE(set);
  EXPECT_TRUE(CreateArrayEQParamSet(nullptr, nullptr, &set));
}

}  // namespace
