/*
 * Table-driven tests for the keyword readers. Each case builds a cursor over its text, seeds the
 * output with a value the reader cannot produce, and checks three things: the answer, whether the
 * output changed, and what text is left. ReadWordLookup is checked with a recording parser that
 * keeps the word it is handed.
 */
#include "config/keyword_readers.h"

#include <gtest/gtest.h>

#include <string>

#include "config/keyword_match.h"

namespace {

// The text the cursor has not yet consumed, from its current position to its end.
std::string Rest(const ConfigTextCursor& c) { return std::string(c.cur, c.end); }

TEST(ReadKeyword, LooksTheWordUp) {
  const char* const abc[] = {"ABC", "AB"};
  struct Case {
    const char* text;
    const char* const* table;
    bool ok;
    int32_t code;
    const char* rest;
  };
  // In the local abc table, "AB" is expected to find the exact entry at position 1 even though it
  // is also a prefix of "ABC", while "A" takes position 0. A failed match such as "ONN" still
  // consumes its word, leaving " x". A comment followed by ";" yields no word at all.
  const Case cases[] = {
      {" OF;", kOnOffKeywords, true, 1, ";"},
      {"o", kOnOffKeywords, false, -1, ""},
      {"ONN x", kOnOffKeywords, false, -1, " x"},
      {"Mon", kMonoStereoKeywords, true, 0, ""},
      {"St", kMonoStereoKeywords, true, 1, ""},
      {"AB", abc, true, 1, ""},
      {"A", abc, true, 0, ""},
      {"# c\n  ;x", kOnOffKeywords, false, 99, ";x"},  // no word: code untouched
      {"  ", kOnOffKeywords, false, 99, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    ConfigTextCursor cursor(c.text, true);
    // Seeded with 99 so a case can tell an untouched code from the -1 that FindKeyword answers for
    // an unmatched word.
    int32_t code = 99;
    EXPECT_EQ(ReadKeyword(&cursor, &code, c.table, 2), c.ok);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(Rest(cursor), c.rest);
  }
}

TEST(ReadOnOffAndStereoMono, TwoWayKeywords) {
  struct Case {
    const char* text;
    bool ok;
    bool value;
  };
  // Lowercase "o" and "off" and the digit "2" fail. Because of the true seed, their expected value
  // of true shows that *on was left unwritten.
  const Case onOff[] = {{"ON", true, true},   {"On", true, true},   {"O", true, true},
                        {"1", true, true},    {"OFF", true, false}, {"F", true, false},
                        {"0", true, false},   {"OF", true, false},  {"o", false, true},
                        {"off", false, true}, {"2", false, true},   {";", false, true}};
  for (const Case& c : onOff) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor cursor(c.text, true);
    bool on = true;
    EXPECT_EQ(ReadOnOff(&cursor, &on), c.ok);
    EXPECT_EQ(on, c.value);
  }
  // "Monaural" and "M" are expected to match the mono entry, while lowercase "mono" fails and
  // leaves the true seed.
  const Case stereoMono[] = {{"Mon", true, false},    {"MONO", true, false},
                             {"Monaural", true, false}, {"St", true, true},
                             {"STEREO", true, true},  {"mono", false, true},
                             {"M", true, false}};
  for (const Case& c : stereoMono) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor cursor(c.text, true);
    bool stereo = true;
    EXPECT_EQ(ReadStereoMono(&cursor, &stereo), c.ok);
    EXPECT_EQ(stereo, c.value);
  }
}

// Stands in for a typed value parser: remembers what it was handed.
struct RecordingParser {
  // Records the text and length it receives. It refuses "bad"; any other word succeeds with its
  // length as the value.
  bool Parse(const char* text, int length, int* value) {
    seen = text;
    seenLength = length;
    if (seen == "bad") return false;
    *value = static_cast<int>(seen.size());
    return true;
  }
  std::string seen;
  int seenLength = 0;
};

// The 300-character word checks that the parser gets the whole word, and gets it with length -1.
TEST(ReadWordLookup, HandsTheWholeWordToTheParser) {
  const std::string longWord(300, 'k');
  const std::string text = "  " + longWord + " bad ;";
  ConfigTextCursor cursor(text.data(), text.data() + text.size(), true);
  RecordingParser parser;
  int value = 0;
  ASSERT_TRUE(ReadWordLookup(&cursor, &value, &parser));
  EXPECT_EQ(parser.seen, longWord);
  EXPECT_EQ(parser.seenLength, -1);
  EXPECT_EQ(value, 300);
  // The second read takes "bad"; the parser refuses it, so the reader answers false.
  EXPECT_FALSE(ReadWordLookup(&cursor, &value, &parser));
  EXPECT_EQ(parser.seen, "bad");
  // Cleared so the next check can show that the parser was not called at all.
  parser.seen.clear();
  // Only ";" remains, which is not a word, so the reader fails before it reaches Parse.
  EXPECT_FALSE(ReadWordLookup(&cursor, &value, &parser));
  EXPECT_EQ(parser.seen, "") << "no word: the parser is not asked";
}

}  // namespace
