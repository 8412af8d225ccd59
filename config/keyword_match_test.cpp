/*
 * Table-driven tests of the keyword matchers: exact-then-first-prefix lookup in newline alias
 * strings, the prefix length MatchAlias reports, NUL-separated value records, the limits of digit
 * parsing, nesting depth in LookupKeyword and ties in KeywordCandidate.
 */
#include "config/keyword_match.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FindKeyword, ExactFirstThenFirstPrefix) {
  const char* const abc[] = {"ABC", "AB"};
  const char* const digits[] = {"ZERO\n0", "ONE\n1", "TEN\n10"};
  struct Case {
    const char* const* table;
    int32_t count;
    const char* word;
    int32_t code;
  };
  // "ONN" is longer than every form, so it prefixes none; "o" and "mono" fail because matching is
  // case-sensitive; "1" hits "ONE\n1" exactly even though "10" also begins with "1".
  const Case cases[] = {
      {kOnOffKeywords, 2, "ON", 0},     {kOnOffKeywords, 2, "On", 0},
      {kOnOffKeywords, 2, "O", 0},      {kOnOffKeywords, 2, "1", 0},
      {kOnOffKeywords, 2, "OFF", 1},    {kOnOffKeywords, 2, "Off", 1},
      {kOnOffKeywords, 2, "F", 1},      {kOnOffKeywords, 2, "0", 1},
      {kOnOffKeywords, 2, "o", -1},     {kOnOffKeywords, 2, "OF", 1},
      {kOnOffKeywords, 2, "ONN", -1},   {kOnOffKeywords, 2, "", -1},
      {kMonoStereoKeywords, 2, "Mon", 0}, {kMonoStereoKeywords, 2, "St", 1},
      {kMonoStereoKeywords, 2, "MONO", 0}, {kMonoStereoKeywords, 2, "mono", -1},
      {abc, 2, "AB", 1},                {abc, 2, "A", 0},
      {abc, 2, "ABC", 0},               {digits, 3, "1", 1},
      {digits, 3, "10", 2},             {digits, 3, "T", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("word '") + c.word + "'");
    EXPECT_EQ(FindKeyword(c.table, c.count, c.word), c.code);
  }
}

TEST(MatchAlias, ReportsPrefixLength) {
  int32_t m = -5;
  EXPECT_TRUE(MatchAlias("PARITY\nParity\nparity", "Parity", &m));
  EXPECT_EQ(m, 6);
  EXPECT_FALSE(MatchAlias("PARITY\nParity\nparity", "PAR", &m));
  EXPECT_EQ(m, 3);
  EXPECT_FALSE(MatchAlias("PARITY\nParity\nparity", "PARX", &m));
  EXPECT_EQ(m, 0);
  EXPECT_TRUE(MatchAlias("A\n\nB", "", &m)) << "an empty form matches the empty word";
}

TEST(FindKeywordValue, NulSeparatedRecords) {
  const KeywordValueRecord table[] = {
      {"LOWPASS\0LP\0", 10}, {"LOW\0L\0", 20}, {"HIGH\0H\0", 30}, {nullptr, 0}};
  struct Case {
    const char* word;
    int32_t position, value;
  };
  // "LO" prefixes both LOWPASS and LOW, and the first record wins; "X" leaves value untouched at
  // -7.
  const Case cases[] = {{"LOW", 1, 20}, {"LO", 0, 10}, {"H", 2, 30}, {"X", -1, -7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    int32_t value = -7;
    EXPECT_EQ(FindKeywordValue(table, c.word, &value), c.position);
    EXPECT_EQ(value, c.value);
  }
  EXPECT_EQ(MatchNulAliasList("LOW\0L\0", "L"), -1);
  EXPECT_EQ(MatchNulAliasList("LOW\0L\0", "LO"), 2);
}

TEST(ParseDigits, WholeOrLeadingDigits) {
  struct Case {
    const char* text;
    int32_t n;
    bool ok;
    int32_t value;
  };
  const Case cases[] = {
      {"123", -1, true, 123}, {"12x", -1, false, -1}, {"12x", 2, true, 12},
      {"", -1, false, -1},    {"12", 0, false, -1},   {"12", 5, true, 12},
      {"1234", 2, true, 1234},  // reads all leading digits beyond n
      {"-1", -1, false, -1},  {"99999999999", -1, true, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " n=" + std::to_string(c.n));
    int32_t v = -1;
    EXPECT_EQ(ParseDigits(c.text, c.n, &v), c.ok);
    EXPECT_EQ(v, c.value);
  }
}

TEST(LookupKeyword, NestedGroupsAndPlainRows) {
  struct Row {
    const char* alias;
    int payload;
  };
  // Row 1 opens a nesting closed by row 3 and row 6 one closed by row 8, so FREQ and GAINX inside
  // them are never tried, and the closing rows are themselves checked at depth 1.
  const Row rows[] = {
      {"GAIN", 1},    {"+BAND", 2}, {"FREQ", 3}, {"-END", 4},
      {nullptr, 5},   {"GATE", 6},  {"+SUB", 7}, {"GAINX", 8}, {"-", 9}, {"FRE", 10},
  };
  auto alias = [](const Row& r) { return r.alias; };
  struct Case {
    const char* word;
    bool plain;
    int32_t index;
  };
  // "GA" prefixes GAIN and GATE and keeps row 0; "FR" passes the nested FREQ and reaches FRE at
  // row 9; "END" fails because -END is checked before the depth returns to 0.
  const Case cases[] = {
      {"GAIN", true, 0},  {"GA", true, 0},     {"GAT", true, 5},  {"FR", true, 9},
      {"END", true, -1},  {"BAND", true, -1},  {"BAND", false, 1}, {"SUB", false, 6},
      {"GAINX", true, -1}, {"FREQ", false, -1}, {"FREQ", true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word) + (c.plain ? " plain" : " group"));
    EXPECT_EQ(LookupKeyword(rows, 10, c.word, c.plain, alias), c.index);
  }
  const Row closing[] = {{"-UP", 1}, {"LATER", 2}};
  EXPECT_EQ(LookupKeyword(closing, 2, "LATER", true, alias), -1) << "a negative depth ends the walk";
  // "-UP" is still tried at depth 0, before the depth drops below zero, so "UP" finds row 0.
  EXPECT_EQ(LookupKeyword(closing, 2, "UP", true, alias), 0);
}

TEST(KeywordCandidate, TakesEqualOrBetterScores) {
  KeywordCandidate a{1, 2, 5};
  // A lower score is ignored, while an equal score replaces the candidate.
  a.Take({3, 4, 4});
  EXPECT_EQ(a.first, 1);
  a.Take({3, 4, 5});
  EXPECT_EQ(a.first, 3);
}

}  // namespace
