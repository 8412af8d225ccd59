/*
 * Checks the cursor's readers case by case against hand-written texts: each table pairs an input
 * with the expected success, value and what is left between cur and end afterwards. Most cursors
 * are built over a C string with topLevel true, so comments are skipped. Tests that pass an
 * explicit end pointer inside a longer array check that reads stop at the range end rather than at
 * a NUL. Trace output is compared through LogCapture, which is created before the call that logs.
 * The last tests cover the free helpers that work on a cursor or on plain text.
 */
#include "config/config_text_cursor.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "config/log_capture.h"
#include "config/trace_log.h"

namespace {


// Both helpers copy the unread span [cur, end): Rest is used for what a reader left on its own
// cursor, Range for the span a reader handed out in another cursor.
std::string Rest(const ConfigTextCursor& c) { return std::string(c.cur, c.end); }
std::string Range(const ConfigTextCursor& c) { return std::string(c.cur, c.end); }

// The same text is read twice: with topLevel true the blanks and the '#' line are skipped before
// the word; with false the cursor stops at '#', ReadWord fails, and the skipped text is traced.
TEST(ConfigTextCursor, CommentsAreSkippedOnlyAtTopLevel) {
  const std::string text = "  \t# a comment line\n\r  word";
  const char* word = nullptr;
  int32_t length = 0;

  ConfigTextCursor top(text.data(), text.data() + text.size(), true);
  ASSERT_TRUE(top.ReadWord(&word, &length));
  EXPECT_EQ(std::string(word, length), "word");

  LogCapture log;
  ConfigTextCursor inner(text.data(), text.data() + text.size(), false);
  EXPECT_FALSE(inner.ReadWord(&word, &length));
  EXPECT_EQ(inner.PeekChar(), '#');
  // The trace quotes from '#' up to the next non-blank, so the newline, the carriage return and
  // the blanks after them appear inside the quotes.
  EXPECT_EQ(log.Text(), "Not TopLevel '# a comment line\n\r  '\n");
}

TEST(ConfigTextCursor, NotTopLevelTraceStopsAtTheRangeEnd) {
  const char text[] = "#ab#SECRET";
  // The range ends after "#ab" while the array goes on, so the trace must quote only the three
  // bytes inside the range.
  ConfigTextCursor c(text, text + 3, false);
  LogCapture log;
  c.SkipBlanks();
  EXPECT_EQ(log.Text(), "Not TopLevel '#ab'\n");
}

TEST(ConfigTextCursor, TraceTextIsNeverTakenAsAFormat) {
  // The text holds printf conversions; the trace must show them verbatim, which only holds if the
  // text is passed as an argument and not as the format.
  const char text[] = "#%s%n%d";
  ConfigTextCursor c(text, false);
  LogCapture log;
  c.SkipBlanks();
  EXPECT_EQ(log.Text(), "Not TopLevel '#%s%n%d'\n");
}

TEST(ConfigTextCursor, AtEndPeekAndTrim) {
  // With topLevel true, blanks and a whole comment count as nothing left, so AtEnd moves cur all
  // the way to end, and PeekChar at end returns NUL.
  ConfigTextCursor blanks(" \t# only a comment\n ", true);
  EXPECT_TRUE(blanks.AtEnd());
  EXPECT_EQ(blanks.cur, blanks.end);
  EXPECT_EQ(blanks.PeekChar(), '\0');

  ConfigTextCursor trim("  # c\n x", true);
  trim.TrimLeadingBlanks();
  EXPECT_EQ(trim.PeekChar(), '#') << "TrimLeadingBlanks leaves comments alone";

  // A default-built cursor is empty: AtEnd holds, and ReadWord fails even with null out-pointers.
  ConfigTextCursor empty;
  EXPECT_TRUE(empty.AtEnd());
  EXPECT_FALSE(empty.ReadWord(nullptr, nullptr));
}

TEST(ConfigTextCursor, ReadWordStopsAtTheRangeEnd) {
  const char text[] = "abcdef";
  // The range covers "abc" only; after that word is taken, the second read fails although "def"
  // follows in memory.
  ConfigTextCursor c(text, text + 3, true);
  const char* word;
  int32_t length;
  ASSERT_TRUE(c.ReadWord(&word, &length));
  EXPECT_EQ(std::string(word, length), "abc");
  EXPECT_EQ(word, text) << "words point into the text";
  EXPECT_FALSE(c.ReadWord(&word, &length));
}

TEST(ConfigTextCursor, ReadInt) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
    const char* rest;
  };
  // A lone sign reads as 0. A letter straight after digits fails the read and leaves the position
  // at the word start, after the blanks ("  -12a" keeps "-12a"). A '.' ends an integer, so "12.5"
  // gives 12 and leaves ".5". Values past the int32 range clamp to INT32_MAX or INT32_MIN rather
  // than wrapping: "2147483648" gives 2147483647.
  const Case cases[] = {
      {"-12", true, -12, ""},
      {"+;", true, 0, ";"},
      {"- 5", true, 0, ""},
      {"+", true, 0, ""},
      {"  42 x", true, 42, " x"},
      {"007", true, 7, ""},
      {"12.5", true, 12, ".5"},
      {"-#c\n7", true, 0, ""},
      {"12a", false, 0, "12a"},
      {"  -12a", false, 0, "-12a"},
      {"abc", false, 0, "abc"},
      {";", false, 0, ";"},
      {"", false, 0, ""},
      {"  # only\n", false, 0, ""},
      {"2147483647", true, INT32_MAX, ""},
      {"-2147483648", true, INT32_MIN, ""},
      {"2147483648", true, INT32_MAX, ""},
      {"4294967295", true, INT32_MAX, ""},
      {"-99999999999999999999", true, INT32_MIN, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    ConfigTextCursor cursor(c.text, true);
    int32_t value = 0;
    EXPECT_EQ(cursor.ReadInt(&value), c.ok);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(Rest(cursor), c.rest);
  }
}

TEST(ConfigTextCursor, ReadIntConvertsOnlyInsideTheRange) {
  const char text[] = "1234";
  // The range stops after "12", and the expected 12 shows the conversion reads no digit past end,
  // though "34" follows in the array.
  ConfigTextCursor c(text, text + 2, true);
  int32_t value = 0;
  ASSERT_TRUE(c.ReadInt(&value));
  EXPECT_EQ(value, 12);
}

TEST(ConfigTextCursor, ReadFloat) {
  struct Case {
    const char* text;
    bool ok;
    float value;
    const char* rest;
  };
  // big is a 1 followed by fifty zeros, 1e50, which is beyond float range and must clamp to
  // FLT_MAX. tiny is "0." with sixty zeros before the final 1, i.e. 1e-61, which must come out as
  // 0. negBig adds a minus and ".5" to big and must clamp to -FLT_MAX.
  const std::string big = std::string(1, '1').append(50, '0');
  const std::string tiny = std::string("0.").append(60, '0').append("1");
  const std::string negBig = std::string("-").append(big).append(".5");
  // Exponents are refused whole: "1e5" and "1.5e3" fail and leave the position where it was. A
  // point followed by a letter fails the same way.
  const Case cases[] = {
      {"3.25", true, 3.25f, ""},
      {"3.", true, 3.0f, ""},
      {"3.;", true, 3.0f, ";"},
      {"-2", true, -2.0f, ""},
      {"+7.0,", true, 7.0f, ","},
      {".5", true, 0.5f, ""},
      {"-.25", true, -0.25f, ""},
      {".;", true, 0.0f, ";"},  // a lone point reads as 0, as a lone sign does
      {"1e5", false, 0.0f, "1e5"},
      {"1.5e3", false, 0.0f, "1.5e3"},
      {"3.x", false, 0.0f, "3.x"},
      {"abc", false, 0.0f, "abc"},
      {"", false, 0.0f, ""},
      {";", false, 0.0f, ";"},
      {big.c_str(), true, FLT_MAX, ""},
      {negBig.c_str(), true, -FLT_MAX, ""},
      {tiny.c_str(), true, 0.0f, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    ConfigTextCursor cursor(c.text, true);
    float value = 0.0f;
    EXPECT_EQ(cursor.ReadFloat(&value), c.ok);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(Rest(cursor), c.rest);
  }
}

TEST(ConfigTextCursor, ReadHex) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
    const char* rest;
  };
  // "12G4 x" shows that a bad digit fails only after the whole word is consumed, with the value
  // built so far written out. "0x10" fails with 0, since the 'x' is taken as a bad digit after the
  // '0'.
  const Case cases[] = {
      {" 1aF,", true, 0x1AF, ","},
      {"123456789", true, 0x23456789, ""},  // only the last eight digits count
      {"FFFFFFFF", true, 0xFFFFFFFF, ""},
      {"12G4 x", false, 0x12, " x"},        // partly built, position after the word
      {"0x10", false, 0, ""},
      {";", false, 77, ";"},
      {"", false, 77, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    ConfigTextCursor cursor(c.text, true);
    // 77 is a marker: rows that expect 77 prove that a failed read on ';' or on empty text never
    // writes the value.
    uint32_t value = 77;
    EXPECT_EQ(cursor.ReadHex(&value), c.ok);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(Rest(cursor), c.rest);
  }
}

TEST(ConfigTextCursor, ReadPunctTakesExactlyTheTwentyThree) {
  const std::string punct = "!#$%'*+,-./:;<=>?@\\^`|~";
  ASSERT_EQ(punct.size(), 23u);
  // Every byte value except NUL and blanks is tried in a one-byte range with topLevel false, so
  // '#' is tested as punctuation rather than as a comment start. Exactly the 23 listed characters
  // must succeed and advance cur by one.
  for (int b = 1; b < 256; ++b) {
    char ch = static_cast<char>(b);
    if (IsBlank(ch)) continue;
    SCOPED_TRACE(b);
    const char text[2] = {ch, '\0'};
    ConfigTextCursor cursor(text, text + 1, false);
    char read = 0;
    bool expected = punct.find(ch) != std::string::npos;
    EXPECT_EQ(cursor.ReadPunct(&read), expected);
    EXPECT_EQ(cursor.cur, expected ? text + 1 : text);
    if (expected) {
      EXPECT_EQ(read, ch);
    }
  }
  // '&' and '_' are outside the set: ReadPunct fails, accepts a null out-pointer, and leaves them
  // to be read next, after skipping the leading blank.
  ConfigTextCursor amp(" &", true);
  EXPECT_FALSE(amp.ReadPunct(nullptr));
  EXPECT_EQ(amp.PeekChar(), '&');
  ConfigTextCursor under("_", true);
  EXPECT_FALSE(under.ReadPunct(nullptr));
  EXPECT_EQ(under.PeekChar(), '_');
}

TEST(ConfigTextCursor, ReadQuoted) {
  struct Case {
    std::string text;
    bool ok;
    std::string decoded;
    size_t stop;  // where the position stands afterwards
  };
  const std::string longText(500, 'q');
  // stop counts bytes from the text start. For the first row, the string runs 1+1+2+1+4+1 = 10
  // bytes through its closing quote. Failure rows pin where reading stops: at end for an unclosed
  // string (4), at a raw newline or carriage return (3), just before the newline after a backslash
  // (4), or at an embedded NUL (2).
  const Case cases[] = {
      {R"("a\tb\x41" x)", true, "a\tbA", 10},
      {R"(  "" x)", true, "", 4},
      {R"("\0\a\b\f\n\r\v")", true, std::string("\0\a\b\f\n\r\v", 7), 16},
      {R"("\x00\x7e\xFF")", true, std::string("\0~\xff", 3), 14},
      {R"("\"\\\q\(")", true, "\"\\q(", 10},
      {"\"" + longText + "\"", true, longText, 502},
      {"\"abc", false, "", 4},
      {"\"ab\ncd\"", false, "", 3},
      {"\"ab\r\"", false, "", 3},
      {"\"ab\\\ncd\"", false, "", 4},
      {"\"ab\\", false, "", 4},
      {R"("\x4)", false, "", 3},
      {R"("\x4G")", false, "", 3},
      {std::string("\"a\0b\"", 5), false, "", 2},
      {"abc", false, "", 0},
      {"  ", false, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    ConfigTextCursor cursor(c.text.data(), c.text.data() + c.text.size(), true);
    const char* text = nullptr;
    int32_t length = -1;
    ASSERT_EQ(cursor.ReadQuoted(&text, &length), c.ok);
    EXPECT_EQ(static_cast<size_t>(cursor.cur - c.text.data()), c.stop);
    if (!c.ok) continue;
    EXPECT_EQ(std::string(text, length), c.decoded);
    // Decoded text must be NUL-terminated after length bytes, so callers can also use it as a C
    // string.
    EXPECT_EQ(text[length], '\0');
  }
}

// Decoded text must outlive later scanning: ReadUntil passing over "inner" must not overwrite
// "label", and a copied cursor must decode into a buffer of its own.
TEST(ConfigTextCursor, QuotedTextSurvivesSkippingAndCopies) {
  ConfigTextCursor c(R"("label" { "inner" }; "other")", true);
  const char* label;
  int32_t length;
  ASSERT_TRUE(c.ReadQuoted(&label, &length));
  ConfigTextCursor piece;
  ASSERT_TRUE(c.ReadUntil(';', false, &piece));
  EXPECT_STREQ(label, "label") << "skipping a quoted string does not decode it";

  ConfigTextCursor copy(c);
  const char* other;
  ASSERT_TRUE(copy.ReadQuoted(&other, &length));
  EXPECT_STREQ(other, "other");
  EXPECT_STREQ(label, "label") << "a copy decodes into a buffer of its own";

  ConfigTextCursor assigned;
  assigned = c;
  EXPECT_EQ(assigned.cur, c.cur);
  EXPECT_EQ(assigned.end, c.end);
}

TEST(ConfigTextCursor, QuotedTextReadsBackUnchanged) {
  struct Case {
    const char* text;
    const char* quoted;
  };
  // QuoteText escapes quotes, backslashes, newline and carriage return with backslash letters, and
  // a tab as \x09. Each quoted form must read back to the exact original and leave nothing after
  // it.
  const Case cases[] = {
      {"Stage", "\"Stage\""},
      {"", "\"\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\net\\", "\"C:\\\\net\\\\\""},
      {"two\nlines\r\t#", "\"two\\nlines\\r\\x09#\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string quoted = QuoteText(c.text);
    EXPECT_EQ(quoted, c.quoted);
    ConfigTextCursor cursor(quoted.c_str(), true);
    const char* back = nullptr;
    int32_t length = 0;
    ASSERT_TRUE(cursor.ReadQuoted(&back, &length));
    EXPECT_EQ(std::string(back, static_cast<size_t>(length)), c.text);
    EXPECT_TRUE(cursor.AtEnd());
  }
}

TEST(ConfigTextCursor, ReadGroup) {
  struct Case {
    const char* text;
    bool ok;
    char opening;
    const char* inner;
    const char* rest;
  };
  // Any of the three bracket kinds opens a group; only the matching closer at the same depth ends
  // it, so "( ] } )z" keeps "] } " inside. Blanks after the opener are dropped, but those before
  // the closer stay. On failure the first non-blank is still written to opening, an unclosed group
  // consumes to end, and blank-only text leaves opening untouched.
  const Case cases[] = {
      {"  { a {b} c }  rest", true, '{', "a {b} c ", "  rest"},
      {"{ \"}\" x } y", true, '{', "\"}\" x ", " y"},
      {"{ # } x }", true, '{', "# ", " x }"},  // '#' is no comment while scanning
      {"( ] } )z", true, '(', "] } ", "z"},
      {"[a(b[c]d)e]", true, '[', "a(b[c]d)e", ""},
      {"{\"a\nb}c", true, '{', "\"a\nb", "c"},  // a broken string does not hide the closer
      {"{}", true, '{', "", ""},
      {"abc", false, 'a', nullptr, "abc"},
      {"}", false, '}', nullptr, "}"},
      {"{ a { b }", false, '{', nullptr, ""},
      {"{ \"}", false, '{', nullptr, ""},
      {"   ", false, '?', nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    ConfigTextCursor cursor(c.text, true);
    ConfigTextCursor inner;
    char opening = '?';
    EXPECT_EQ(cursor.ReadGroup(&opening, &inner), c.ok);
    EXPECT_EQ(opening, c.opening);
    EXPECT_EQ(Rest(cursor), c.rest);
    EXPECT_TRUE(cursor.topLevel) << "the scan restores the top-level flag";
    if (c.ok) {
      EXPECT_EQ(Range(inner), c.inner);
    }
  }
}

// Group contents keep the target cursor's own flag: the default-built target skips "# note" and
// reads "value", while the one built with false stops at '#', so ReadWordString fails.
TEST(ConfigTextCursor, GroupContentsKeepTheInnerCursorsOwnCommentRule) {
  ConfigTextCursor c("{ # note\n value }", true);
  ConfigTextCursor top;
  ConfigTextCursor nested(nullptr, nullptr, false);
  ConfigTextCursor again(c);
  ASSERT_TRUE(c.ReadGroup(nullptr, &top));
  ASSERT_TRUE(again.ReadGroup(nullptr, &nested));
  std::string word;
  EXPECT_TRUE(ReadWordString(&top, &word));
  EXPECT_EQ(word, "value");
  EXPECT_FALSE(ReadWordString(&nested, &word));
}

TEST(ConfigTextCursor, DeeplyNestedGroupsDoNotExhaustTheStack) {
  const int depth = 200000;
  std::string closed = std::string(depth, '(') + "x" + std::string(depth, ')') + " y";
  ConfigTextCursor c(closed.data(), closed.data() + closed.size(), true);
  ConfigTextCursor inner;
  ASSERT_TRUE(c.ReadGroup(nullptr, &inner));
  // The inner span is depth-1 openers, 'x' and depth-1 closers: 2*(depth-1)+1 = 2*depth-1 bytes. A
  // nesting of 200000 levels has to be scanned without using stack space for each level.
  EXPECT_EQ(inner.end - inner.cur, 2 * depth - 1);
  EXPECT_EQ(Rest(c), " y");

  // The group of 200000 '{' with a single '}' is never closed, so SkipGroup fails and consumes to
  // end.
  std::string open = std::string(depth, '{') + "}";
  ConfigTextCursor d(open.data(), open.data() + open.size(), true);
  EXPECT_FALSE(d.SkipGroup());
  EXPECT_EQ(d.cur, d.end);
}

TEST(ConfigTextCursor, ReadUntilCutsStatements) {
  // With false as the second argument, a missing delimiter fails the read but still skips the
  // leading blanks. With true, the range end also ends a piece. The piece returned leaves out the
  // blank before the delimiter.
  ConfigTextCursor body("A=1 ; B=2", true);
  ConfigTextCursor piece;
  ASSERT_TRUE(body.ReadUntil(';', false, &piece));
  EXPECT_EQ(Range(piece), "A=1");
  EXPECT_EQ(Rest(body), " B=2");
  EXPECT_FALSE(body.ReadUntil(';', false, &piece));
  EXPECT_EQ(Rest(body), "B=2");
  ASSERT_TRUE(body.ReadUntil(';', true, &piece));
  EXPECT_EQ(Range(piece), "B=2");
  EXPECT_TRUE(body.AtEnd());
}

TEST(ConfigTextCursor, ReadUntilPassesOverGroupsQuotesAndComments) {
  struct Case {
    const char* text;
    char delimiter;
    std::vector<std::string> pieces;  // as SplitStatements would cut them
  };
  // Delimiters inside quotes, groups or comments are passed over. ";;" yields an empty piece. A
  // final delimiter followed only by a comment adds no piece, because AtEnd then skips that
  // comment.
  const Case cases[] = {
      {"a \"x;y\" ; b", ';', {"a \"x;y\"", "b"}},
      {"M {a;b} = G(1;2); N", ';', {"M {a;b} = G(1;2)", "N"}},
      {"A=1 # c;\n ; B", ';', {"A=1", "B"}},
      {"A;;B", ';', {"A", "", "B"}},
      {"A; # trailing\n  ", ';', {"A"}},
      {"x & y; z", ';', {"x & y", "z"}},
      {"1,2 ,3", ',', {"1", "2", "3"}},
      {"a;b", '&', {"a;b"}},  // only punctuation delimits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor body(c.text, true);
    std::vector<std::string> pieces;
    ConfigTextCursor piece;
    while (!body.AtEnd()) {
      ASSERT_TRUE(body.ReadUntil(c.delimiter, true, &piece));
      pieces.push_back(Range(piece));
    }
    EXPECT_EQ(pieces, c.pieces);
  }
}

TEST(ConfigTextCursor, SkipToken) {
  struct Case {
    const char* text;
    const char* rest;
  };
  // One token is a word, a whole group, a punctuation character, a quoted string, or '&'. An
  // unclosed string stops at its line end, an unclosed group runs to end, and text that is only a
  // comment leaves nothing.
  const Case cases[] = {
      {"  word_1 r", " r"},   {"{g (h)} r", " r"}, {"; r", " r"},
      {"\"q;\" r", " r"},     {"& r", " r"},       {"\"open\n r", " r"},
      {"{open", ""},          {"", ""},            {"# c\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    ConfigTextCursor cursor(c.text, true);
    cursor.SkipToken();
    EXPECT_EQ(Rest(cursor), c.rest);
  }
}

TEST(ConfigTextCursor, GetTrimmedTextLeavesThePosition) {
  // The text is trimmed of blanks, carriage returns and newlines at both ends, but a comment
  // inside it is kept. The position is unchanged afterwards, and blank-only text gives an empty
  // string and true.
  ConfigTextCursor c(" \t a # c  \r\n", true);
  const char* before = c.cur;
  std::string text;
  EXPECT_TRUE(c.GetTrimmedText(&text));
  EXPECT_EQ(text, "a # c");
  EXPECT_EQ(c.cur, before);
  ConfigTextCursor blank("   ", true);
  EXPECT_TRUE(blank.GetTrimmedText(&text));
  EXPECT_EQ(text, "");
}

TEST(WordBuffer, LongWordsComeThroughWholeAndStorageIsReused) {
  const std::string longWord(200, 'w');
  const std::string text = longWord + " shortword1";
  // A 200-character word must come through whole. The shorter word read next must land in the same
  // storage, which the unchanged data() pointer shows.
  ConfigTextCursor c(text.data(), text.data() + text.size(), true);
  WordBuffer word;
  ASSERT_TRUE(ReadWordBuffer(&c, &word));
  EXPECT_EQ(std::string(word.data()), longWord);
  const char* storage = word.data();
  ASSERT_TRUE(ReadWordBuffer(&c, &word));
  EXPECT_STREQ(word.data(), "shortword1");
  EXPECT_EQ(word.data(), storage);
  EXPECT_FALSE(ReadWordBuffer(&c, &word));
}

TEST(WordBuffer, InlineUpTo127Characters) {
  // Inline means data() points inside the object itself: up to 127 characters plus the NUL fit
  // inline, and 128 do not.
  auto isInline = [](const WordBuffer& w) {
    const char* self = reinterpret_cast<const char*>(&w);
    return w.data() >= self && w.data() < self + sizeof w;
  };
  const std::string s127(127, 'a');
  const std::string s128(128, 'b');
  WordBuffer a(s127.data(), static_cast<uint32_t>(s127.size()));
  EXPECT_TRUE(isInline(a));
  EXPECT_EQ(std::string(a.data()), s127);
  WordBuffer b(s128.data(), s128.data() + s128.size());
  EXPECT_FALSE(isInline(b));
  EXPECT_EQ(std::string(b.data()), s128);
  // Assigning a longer word from the buffer's own text.
  b.Assign(b.data(), 128);
  EXPECT_EQ(std::string(b.data()), s128);
  WordBuffer empty;
  EXPECT_STREQ(empty.data(), "");
}

TEST(CursorHelpers, HexDigitsAndTextConversions) {
  uint8_t digit = 0;
  EXPECT_TRUE(HexDigitValue('a', &digit));
  EXPECT_EQ(digit, 10);
  EXPECT_TRUE(HexDigitValue('F', &digit));
  EXPECT_EQ(digit, 15);
  EXPECT_FALSE(HexDigitValue('g', &digit));

  struct Case {
    const char* text;
    int32_t length;
    bool ok;
    int32_t value;
  };
  // The length caps the digits read, so "1Fx" with 2 gives 31. A negative length reads nothing and
  // gives 0. "FFFFFFFF" fills all 32 bits and reads as -1. A bad digit fails and leaves the marker
  // -5 untouched.
  const Case cases[] = {
      {"1F", 2, true, 31},   {"1Fx", 2, true, 31}, {"1G", 2, false, -5},
      {"", 0, true, 0},      {"zz", -3, true, 0},  {"FFFFFFFF", 8, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t value = -5;
    EXPECT_EQ(ParseHexDigits(c.text, c.length, &value), c.ok);
    EXPECT_EQ(value, c.value);
  }

  int32_t i = 0;
  // ParseIntText skips blanks and a leading comment like a top-level cursor, and fails if a letter
  // follows the digits.
  EXPECT_TRUE(ParseIntText(" # c\n -42", &i));
  EXPECT_EQ(i, -42);
  EXPECT_FALSE(ParseIntText("4x", &i));
  float f = 0;
  EXPECT_TRUE(ParseFloatText("2.5", &f));
  EXPECT_EQ(f, 2.5f);
}

TEST(ParseLeadingNumber, DigitsUpToTheirLimitWhateverFollows) {
  struct Case {
    const char* text;
    int32_t max;
    bool ok;
    int32_t value;
  };
  // Only plain digits from the first byte count: a sign or a leading blank fails, and a non-digit
  // ends the number ("3rd" gives 3). A value above max fails and leaves -5, and so does a digit
  // run too long for int32.
  const Case cases[] = {
      {"7", 8, true, 7},          {"8", 8, true, 8},      {"9", 8, false, -5},  {"3rd", 8, true, 3},
      {"007", 8, true, 7},        {"0", 8, true, 0},      {"", 8, false, -5},   {"A1", 8, false, -5},
      {" 2", 8, false, -5},       {"-2", 8, false, -5},   {"+2", 8, false, -5}, {"32", 32, true, 32},
      {"2147483647", 2147483647, true, 2147483647},
      {"2147483648", 2147483647, false, -5},
      {"99999999999999999999999", 2147483647, false, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t value = -5;
    EXPECT_EQ(ParseLeadingNumber(c.text, c.max, &value), c.ok);
    EXPECT_EQ(value, c.value);
  }
  int32_t value = 0;
  EXPECT_FALSE(ParseLeadingNumber(nullptr, 8, &value));
}

TEST(CursorHelpers, ExpectAndRangeReaders) {
  // The steps run in order over one text. ExpectComma takes ','. ExpectPunct('.') meets the word
  // 'x' and consumes nothing. After SkipToken, ExpectPunct(',') reads '.', which does not match,
  // and it stays consumed. 300 falls outside 0..255 and is consumed without being written, so 200
  // is read next. 7.5 falls outside 0..5, but it is still written.
  ConfigTextCursor c(",x . 300 200 7.5 7.5 word", true);
  EXPECT_TRUE(ExpectComma(&c));
  EXPECT_FALSE(ExpectPunct(&c, '.'));  // a word, nothing consumed
  EXPECT_FALSE(ExpectPunct(&c, ','));
  EXPECT_EQ(c.PeekChar(), 'x');
  c.SkipToken();
  EXPECT_FALSE(ExpectPunct(&c, ','));  // the '.' read is consumed
  int32_t i = -1;
  EXPECT_FALSE(ReadIntInRange(&c, &i, 0, 255));
  EXPECT_EQ(i, -1) << "written only on success";
  EXPECT_TRUE(ReadIntInRange(&c, &i, 0, 255));
  EXPECT_EQ(i, 200);
  float f = 0;
  EXPECT_FALSE(ReadFloatInRange(&c, &f, 0.0f, 5.0f));
  EXPECT_EQ(f, 7.5f) << "written whenever a number was read";
  EXPECT_TRUE(ReadFloatInRange(&c, &f, 0.0f, 10.0f));
  std::string word;
  EXPECT_TRUE(ReadWordString(&c, &word));
  EXPECT_EQ(word, "word");
  EXPECT_FALSE(ReadWordString(&c, &word));
}

}  // namespace
