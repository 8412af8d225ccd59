/*
 * Exercises the CREATOR section readers with table-driven cases. Each statement or text is parsed
 * into fresh default settings and compared field by field against defaults that a per-case
 * function has changed. Times are compared as formatted text through Show, so a mismatch prints
 * readable dates. AdjustForDaylightSaving runs against one period made by the parser and one built
 * by hand. CreatorTextOf cases cut the body out of a section text the way the splitter does: from
 * just after the first ']' to the next '[' or the end.
 */
#include "config/creator_section.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Minute and second default to zero, so T(2024, 3, 31, 2) means 2024-03-31 02:00:00. The casts
// narrow each argument to the int16_t or uint8_t the brace initialiser expects, in the order year,
// month, day, hour, minute, second.
CalendarTime T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return {static_cast<int16_t>(y), static_cast<uint8_t>(mo), static_cast<uint8_t>(d),
          static_cast<uint8_t>(h), static_cast<uint8_t>(mi), static_cast<uint8_t>(s)};
}

// Formats as year-month-day hh:mm:ss, so EXPECT_EQ compares whole times and prints them on
// failure. The 48-byte buffer is well above the longest output these field widths can give.
std::string Show(const CalendarTime& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// Every statement test builds its cursor from a NUL-terminated literal in this same way, so the
// statement reader sees exactly the text in the table.
bool ParseStatement(const char* text, CreatorSettings* settings) {
  return ParseCreatorStatement(ConfigTextCursor(text, true), settings);
}

// Every field but the periods, which have tests of their own.
void ExpectSameSettings(const CreatorSettings& got, const CreatorSettings& want) {
  EXPECT_EQ(got.guid, want.guid);
  EXPECT_EQ(got.xml, want.xml);
  EXPECT_EQ(got.unitName, want.unitName);
  EXPECT_EQ(got.mainUnit, want.mainUnit);
  EXPECT_EQ(got.serialCommand, want.serialCommand);
  EXPECT_EQ(got.readyText, want.readyText);
  EXPECT_EQ(got.serial.baudRate, want.serial.baudRate);
  EXPECT_EQ(got.serial.dataBits, want.serial.dataBits);
  EXPECT_EQ(got.serial.parity, want.serial.parity);
}

// The change function for rows that leave every compared field at its default; failing statements
// use it, and so do accepted ones that write nothing.
void NoChange(CreatorSettings*) {}

// Each row starts from a default CreatorSettings, so a NoChange row checks both the accept or
// reject result and that nothing compared was written. For example, "QEXNAME=Hall" is refused
// because the name is unquoted, while "MAIN=1" is accepted yet leaves mainUnit false. Among MAIN's
// values only "yes" and "Y" here set it true.
TEST(ParseCreatorStatement, ReadsEachKey) {
  struct Case {
    const char* text;
    bool ok;
    void (*change)(CreatorSettings*);  // what the statement changes from the defaults
  };
  // RS232C row worked through: from the defaults 38400, 8, none, "(BAUDRATE=9600,PARITY=ODD)" sets
  // baudRate 9600, keeps 8 data bits and gives parity code 2 (odd). INIT_SERIAL turns the escapes
  // \r, \n and \x41 into CR, LF and 'A'. "GUID=" is accepted and leaves the guid empty.
  const Case cases[] = {
      {"GUID = {0A1B-22}  ", true, [](CreatorSettings* s) { s->guid = "{0A1B-22}"; }},
      {"XML=<a b=\"1\"/>\n", true, [](CreatorSettings* s) { s->xml = "<a b=\"1\"/>"; }},
      {"GUID=", true, NoChange},
      {"LED_LIMIT=whatever (it is) not read", true, NoChange},
      {"QEXNAME=\"Hall 2\"", true, [](CreatorSettings* s) { s->unitName = "Hall 2"; }},
      {"QEXNAME=Hall", false, NoChange},
      {"QEXNAME=", false, NoChange},
      {"MAIN=yes", true, [](CreatorSettings* s) { s->mainUnit = true; }},
      {"MAIN=Y", true, [](CreatorSettings* s) { s->mainUnit = true; }},
      {"MAIN=no", true, NoChange},
      {"MAIN=1", true, NoChange},
      {"MAIN=", false, NoChange},
      {"MAIN", false, NoChange},
      {"MAIN=\"yes\"", false, NoChange},
      {"SERIAL_COMMAND=N", true, [](CreatorSettings* s) { s->serialCommand = false; }},
      {"SERIAL_COMMAND=off", true, [](CreatorSettings* s) { s->serialCommand = false; }},
      {"SERIAL_COMMAND=y", true, NoChange},
      {"SERIAL_COMMAND=", false, NoChange},
      {"INIT_SERIAL=\"OK\\r\\n\\x41\"", true,
       [](CreatorSettings* s) { s->readyText = "OK\r\nA"; }},
      {"INIT_SERIAL=OK", false, NoChange},
      {"RS232C=(BAUDRATE=9600,PARITY=ODD)", true,
       [](CreatorSettings* s) { s->serial = {9600, 8, 2}; }},
      {"RS232C=BAUDRATE=9600", false, NoChange},
      // Keys are matched exactly first, then by prefix, and case-sensitively.
      {"QEX=\"Unit A\"", true, [](CreatorSettings* s) { s->unitName = "Unit A"; }},
      {"main=yes", false, NoChange},
      {"OWNER=x", false, NoChange},
      {"MAIN:yes", false, NoChange},
      {"MAIN yes", false, NoChange},
      {"", false, NoChange},
  };
  // SCOPED_TRACE attaches the statement text to any failing expectation, since one loop runs every
  // row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CreatorSettings got;
    EXPECT_EQ(ParseStatement(c.text, &got), c.ok);
    CreatorSettings want;
    // The expected settings come from the same defaults with only the row's change applied, so any
    // field the parser touched by mistake shows up as a mismatch.
    c.change(&want);
    ExpectSameSettings(got, want);
  }
}

// Statements apply in order to one settings object, and their results are ignored. unitName ends
// as "B" from the third statement. "MAIN=" fails and leaves the true set by "MAIN=yes", and only
// "MAIN=no" makes it false.
TEST(ParseCreatorStatement, LaterStatementsOverwriteAndKeepTheRest) {
  CreatorSettings s;
  for (const char* text : {"QEXNAME=\"A\"", "MAIN=yes", "QEXNAME=\"B\"", "MAIN=", "MAIN=no"}) {
    ParseStatement(text, &s);
  }
  EXPECT_EQ(s.unitName, "B");
  EXPECT_FALSE(s.mainUnit);
}

// Each row starts from default SerialPortSettings. A failing row can still show values taken
// before the fault: "(BAUDRATE=9600, LENGTH=)" keeps 9600. Text with no bracket group, such as
// "BAUDRATE=9600", is refused outright.
TEST(ParseSerialSettings, BracketsKeysAndValues) {
  struct Case {
    const char* text;
    bool ok;
    SerialPortSettings want;  // starting from 38400, 8, none
    // What the cursor still holds after the closing bracket, with blanks skipped; checked only for
    // rows that succeed.
    const char* rest;
  };
  const Case cases[] = {
      {"(BAUDRATE=9600, LENGTH=7, PARITY=EVEN)", true, {9600, 7, 1}, ""},
      {"[baudrate=19200;length=8;parity=odd] ;", true, {19200, 8, 2}, ";"},
      {"{Baudrate=4800 Length=7 Parity=None}", true, {4800, 7, 0}, ""},
      {"(PARITY=E)", true, {38400, 8, 1}, ""},  // a prefix of a listed form
      {"(BAUD=1200)", true, {1200, 8, 0}, ""},
      {"()", true, {38400, 8, 0}, ""},
      {"(BAUDRATE=123456789)", true, {123456789, 8, 0}, ""},  // taken as written
      {"(PARITY=MARK)", false, {38400, 8, 0}, ""},
      {"(PARITY=eVEN)", false, {38400, 8, 0}, ""},
      {"(PARITY=1)", false, {38400, 8, 0}, ""},
      {"(BaudRate=9600)", false, {38400, 8, 0}, ""},  // not a listed form
      {"(BAUDRATE=9600, LENGTH=)", false, {9600, 8, 0}, ""},
      {"(BAUDRATE 9600)", false, {38400, 8, 0}, ""},
      {"(BAUDRATE=fast)", false, {38400, 8, 0}, ""},
      {"(BAUDRATE=9600", false, {38400, 8, 0}, ""},
      {"(BAUDRATE=9600, # slow link\n PARITY=EVEN)", true, {9600, 8, 1}, ""},
      {"BAUDRATE=9600", false, {38400, 8, 0}, "BAUDRATE=9600"},
      {"", false, {38400, 8, 0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor cursor(c.text, true);
    SerialPortSettings serial;
    EXPECT_EQ(ParseSerialSettings(&cursor, &serial), c.ok);
    EXPECT_EQ(serial.baudRate, c.want.baudRate);
    EXPECT_EQ(serial.dataBits, c.want.dataBits);
    EXPECT_EQ(serial.parity, c.want.parity);
    if (c.ok) {
      // The reader stops just after the closing bracket, so in the second row the trailing ';' is
      // left for the caller.
      EXPECT_EQ(std::string(cursor.SkipBlanks(), cursor.end), c.rest);
    }
  }
}

// The shift is left out because every period in these texts must come out with shift 1.
struct ExpectedPeriod {
  CalendarTime start;
  CalendarTime shiftedStart;
  CalendarTime end;
};

// One-hour periods: p2024 starts at 02:00 and its shiftedStart is 03:00. "(2024,12,31,23)" steps
// past midnight and the year, so shiftedStart is 2025-01-01 00:00. An empty field reads as zero:
// "(2025,10,26,3,,5)" gives 03:00:05. Commas, blanks, dashes, colons and slashes all separate
// fields. A trailing "5" after a period fails the text, but p2024 stays appended.
TEST(ParseDaylightSaving, ReadsPeriods) {
  const ExpectedPeriod p2024 = {T(2024, 3, 31, 2), T(2024, 3, 31, 3), T(2024, 10, 27, 3)};
  const ExpectedPeriod p2025 = {T(2025, 3, 30, 2, 15, 30), T(2025, 3, 30, 3, 15, 30),
                                T(2025, 10, 26, 3, 0, 5)};
  struct Case {
    const char* text;
    bool ok;
    std::vector<ExpectedPeriod> want;
  };
  const Case cases[] = {
      {"((2024,3,31,2)(2024,10,27,3))", true, {p2024}},
      {"[{2024-03-31 02:00:00}{2024-10-27 03:00:00} 1]", true, {p2024}},
      {"((2024 3 31 2 0 0)(2024 10 27 3)) 5", false, {p2024}},
      {"((2024,3,31,2)(2024,10,27,3)1),((2025,3,30,2,15,30)(2025,10,26,3,,5))",
       true,
       {p2024, p2025}},
      {"((2024,3,31,2)(2024,10,27,3)) ((2025/3/30/2/15/30)(2025/10/26/3/0/5))", true,
       {p2024, p2025}},
      {"((2024,12,31,23)(2025,1,5,0))",
       true,
       {{T(2024, 12, 31, 23), T(2025, 1, 1, 0), T(2025, 1, 5, 0)}}},
      {"((2024,2,29,1)(2024,3,1,0))",
       true,
       {{T(2024, 2, 29, 1), T(2024, 2, 29, 2), T(2024, 3, 1, 0)}}},
      {"", true, {}},
      // A month outside 1..12 has no length to look up: refused.
      {"((2024,13,31,2)(2024,10,27,3))", false, {}},
      {"((2024,0,31,2)(2024,10,27,3))", false, {}},
      {"((2024,3,31,2)(2024,269,27,3))", false, {}},
      // Days and hours are taken as written, and step as the calendar steps
      // them.
      {"((2023,2,29,2)(2023,10,27,3))",
       true,
       {{T(2023, 2, 29, 2), T(2023, 2, 29, 3), T(2023, 10, 27, 3)}}},
      {"((2024,4,31,23)(2024,10,27,3))",
       true,
       {{T(2024, 4, 31, 23), T(2024, 5, 1, 0), T(2024, 10, 27, 3)}}},
      {"((2024,3,0,2)(2024,10,40,3))", true, {{T(2024, 3, 0, 2), T(2024, 3, 0, 3), T(2024, 10, 40, 3)}}},
      {"((2024,3,31,24)(2024,10,27,3))",
       true,
       {{T(2024, 3, 31, 24), T(2024, 4, 1, 0), T(2024, 10, 27, 3)}}},
      {"((2024,3,31,-1)(2024,10,27,3))",
       true,
       {{T(2024, 3, 31, 255), T(2024, 3, 31, 0), T(2024, 10, 27, 3)}}},
      // '#' inside the brackets starts a comment as anywhere else.
      {"((2024,3, # spring\n31,2)(2024,10,27,3)  # autumn\n)", true, {p2024}},
      // Missing pieces.
      {"((2024,3,31)(2024,10,27,3))", false, {}},
      {"((2024,3,31,2))", false, {}},
      {"(2024,3,31,2)", false, {}},
      {"2024", false, {}},
      {"((2024,3,31,2)(2024,10,27,3)", false, {}},
      // A later period's fault keeps the earlier ones.
      {"((2024,3,31,2)(2024,10,27,3)) ((2025,13,30,2)(2025,10,26,3))", false, {p2024}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor cursor(c.text, true);
    std::vector<DaylightSavingPeriod> periods;
    EXPECT_EQ(ParseDaylightSaving(&cursor, &periods), c.ok);
    // ASSERT rather than EXPECT, so the loop below never indexes past the shorter of the two
    // vectors.
    ASSERT_EQ(periods.size(), c.want.size());
    for (std::size_t i = 0; i < periods.size(); ++i) {
      EXPECT_EQ(Show(periods[i].start), Show(c.want[i].start));
      EXPECT_EQ(Show(periods[i].shiftedStart), Show(c.want[i].shiftedStart));
      EXPECT_EQ(Show(periods[i].end), Show(c.want[i].end));
      // Every period here has shift 1, whether or not the text writes it.
      EXPECT_EQ(periods[i].shift, 1);
    }
  }
}

// Each DAYLIGHTSAVING statement appends to the settings' periods. The third fails on month 13 and
// adds nothing, so periods[1] is the period from the second statement.
TEST(ParseDaylightSaving, ThroughTheStatement) {
  CreatorSettings s;
  EXPECT_TRUE(ParseStatement("DAYLIGHTSAVING=((2024,3,31,2)(2024,10,27,3))", &s));
  EXPECT_TRUE(ParseStatement("DAYLIGHTSAVING=((2025,3,30,2)(2025,10,26,3))", &s));
  EXPECT_FALSE(ParseStatement("DAYLIGHTSAVING=((2026,13,29,2)(2026,10,25,3))", &s));
  ASSERT_EQ(s.periods.size(), 2u);
  EXPECT_EQ(Show(s.periods[1].start), Show(T(2025, 3, 30, 2)));
}

// Worked cases: in the one-hour 2024 period, 2024-06-01 00:30 loses an hour and becomes 2024-05-31
// 23:30. In the two-hour 2025 period, 2025-07-01 00:30 becomes 2025-06-30 22:30. Times in the
// skipped hours, 02:00 up to 02:59:59 in 2024 and 02:00 up to 04:00 in 2025, become the period's
// start. 2024-03-31 03:00 is past the skipped hour, so it loses the shift and also reads 02:00.
TEST(AdjustForDaylightSaving, ShiftsTimesInsideAPeriod) {
  std::vector<DaylightSavingPeriod> periods;
  ConfigTextCursor text("((2024,3,31,2)(2024,10,27,3))", true);
  ASSERT_TRUE(ParseDaylightSaving(&text, &periods));
  // A two-hour period, later in the list.
  periods.push_back({T(2025, 3, 30, 2), T(2025, 3, 30, 4), T(2025, 10, 26, 3), 2});

  struct Case {
    CalendarTime in;
    bool ok;
    CalendarTime out;
  };
  const Case cases[] = {
      // The skipped hour becomes the start.
      {T(2024, 3, 31, 2, 0, 0), true, T(2024, 3, 31, 2)},
      {T(2024, 3, 31, 2, 59, 59), true, T(2024, 3, 31, 2)},
      {T(2024, 3, 31, 3, 0, 0), true, T(2024, 3, 31, 2)},
      {T(2024, 6, 1, 12, 0, 5), true, T(2024, 6, 1, 11, 0, 5)},
      {T(2024, 6, 1, 0, 30), true, T(2024, 5, 31, 23, 30)},
      {T(2024, 4, 1, 0, 30), true, T(2024, 3, 31, 23, 30)},
      {T(2024, 6, 1, 1, 0), true, T(2024, 6, 1, 0, 0)},
      {T(2024, 10, 27, 2, 59, 59), true, T(2024, 10, 27, 1, 59, 59)},
      {T(2025, 3, 30, 3, 10), true, T(2025, 3, 30, 2)},
      {T(2025, 6, 1, 1, 30), true, T(2025, 5, 31, 23, 30)},
      {T(2025, 7, 1, 0, 30), true, T(2025, 6, 30, 22, 30)},
      {T(2025, 6, 1, 2, 30), true, T(2025, 6, 1, 0, 30)},
      // Outside: before a start, at an end (exclusive), between periods.
      {T(2024, 3, 31, 1, 59, 59), false, T(2024, 3, 31, 1, 59, 59)},
      {T(2024, 10, 27, 3, 0, 0), false, T(2024, 10, 27, 3, 0, 0)},
      {T(2025, 1, 1, 0, 30), false, T(2025, 1, 1, 0, 30)},
      {T(2025, 10, 26, 3), false, T(2025, 10, 26, 3)},
  };
  // t starts as a copy of the input. Rows that expect false give the input as the output, which
  // checks that a miss leaves *t unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.in));
    CalendarTime t = c.in;
    EXPECT_EQ(AdjustForDaylightSaving(periods, &t), c.ok);
    EXPECT_EQ(Show(t), Show(c.out));
  }
}

// With no periods, nothing holds the time, so the call returns false and the time is left as it
// was.
TEST(AdjustForDaylightSaving, NoPeriodsLeavesTheTime) {
  CalendarTime t = T(2024, 6, 1, 0, 30);
  EXPECT_FALSE(AdjustForDaylightSaving({}, &t));
  EXPECT_EQ(Show(t), Show(T(2024, 6, 1, 0, 30)));
}

// Only one closing LF is dropped. A CR before it stays ("\r\nMAIN=Y;\r"), "\n\n" keeps one "\n",
// and a body that ends without a line end is kept whole.
TEST(CreatorTextOf, DropsOnlyAClosingLineEnd) {
  struct Case {
    const char* text;  // the body runs from the first ']' to the next '[' or the end
    const char* want;
  };
  const Case cases[] = {
      {"[CREATOR]\nMAIN=Y;\n[MODULE]", "\nMAIN=Y;"},
      {"[CREATOR]\nMAIN=Y;", "\nMAIN=Y;"},
      {"[CREATOR]\r\nMAIN=Y;\r\n[MODULE]", "\r\nMAIN=Y;\r"},
      {"[CREATOR]\n\n[MODULE]", "\n"},
      {"[CREATOR][MODULE]", ""},
      {"[CREATOR]", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Every text here has a ']', so the pointer just past it is always a valid body start.
    const char* begin = std::strchr(c.text, ']') + 1;
    const char* end = std::strchr(begin, '[');
    // With no following '[', the body runs to the end of the string, as for the last section of a
    // file.
    if (!end) end = c.text + std::strlen(c.text);
    EXPECT_EQ(CreatorTextOf(ConfigTextCursor(begin, end, true)), c.want);
  }
}

}  // namespace
