/*
 * Tests ParseSetupParameters over small descriptor tables that fill a Values structure, the
 * keyword-table lookups, and the splitting of module>parameter references. Each test runs a table
 * of cases under SCOPED_TRACE. Values starts from marker values, so an unchanged field shows what
 * a failed parse never reached.
 */
#include "dspbuild/setup_param_descriptor.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "config/last_lookup_error.h"
#include "dspbuild/param_reference.h"
#include "params/custom_param_parsers.h"

namespace {

// The start values -1, 9 and -1 are ones no case parses to; for example, after "" fails, a is
// still -1 and b is still 9.
struct Values {
  float a = -1;
  uint8_t b = 9;
  int32_t c = -1;
};

// {keyword, set, slot, type, offset, parser, default, flags}
const SetupParamDescriptor kAB[] = {
    {"1\nLevel", 0, 0, kValueAnalog, offsetof(Values, a), nullptr, nullptr, kParamSeparatorFollows},
    {"2\nMute", 1, 0, kValueOnOff, offsetof(Values, b), nullptr, "F", 0},
};

TEST(ParseSetupParameters, AnalogThenOnOffWithDefault) {
  struct Case {
    const char* text;
    bool ok;
    float a;
    uint8_t b;
  };
  // "1.5" alone leaves Mute to its default "F" (b 0), and "(dB)" after a number is accepted. A
  // failure keeps what came before it: "1.5;2" stores a but not b, and "1.5, O, 7" stores both
  // before rejecting the third field, which has no entry.
  const Case cases[] = {
      {"1.5", true, 1.5f, 0},       {"1.5,", true, 1.5f, 0},    {"1.5, O", true, 1.5f, 1},
      {"1.5,OF", true, 1.5f, 0},    {"-3 (dB), ON", true, -3.0f, 1}, {"", false, -1, 9},
      {"1.5;2", false, 1.5f, 9},    {"1.5, T", false, 1.5f, 9}, {"1.5, O, 7", false, 1.5f, 1},
      {"1.5 [x]", false, 1.5f, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Values v;
    EXPECT_EQ(ParseSetupParameters(ConfigTextCursor(c.text, true), kAB, 2, &v), c.ok);
    EXPECT_EQ(v.a, c.a);
    EXPECT_EQ(v.b, c.b);
  }
}

// The group label and the kParamNotInText row take no field, so the first field goes to Time. The
// null row closes the group, and the final row takes a trailing field without reading a value.
TEST(ParseSetupParameters, SkippedEntriesParsersAndOptionalTrailingField) {
  ICustomParamParser* onOff = CustomParamParserTable[kCppSelectOnOff];
  ICustomParamParser* time = CustomParamParserTable[kCppTime];
  const SetupParamDescriptor table[] = {
      {"+1\nGroup", kSetGroupLabel, 0, kValueNone, 0, nullptr, nullptr, 0},
      {"\nHidden", 0, 0, kValueAnalog, offsetof(Values, a), nullptr, nullptr, kParamNotInText},
      {"2\nTime", 0, 1, kValueAnalog, offsetof(Values, a), time, nullptr, kParamSeparatorFollows},
      {"-3\nSwitch", 0, 2, kValueOnOff, offsetof(Values, b), onOff, "F", kParamSeparatorFollows},
      {nullptr, kSetGroupLabel, 0, kValueNone, 0, nullptr, nullptr, 0},
      {"4\nCount", 1, 0, kValueList, offsetof(Values, c), nullptr, "7", kParamSeparatorFollows},
      {"", kSetNoParameter, 0, kValueNone, 0, nullptr, "", kParamFieldWithoutValue},
  };
  // The count covers every row, including the label, the hidden row, the null row and the
  // valueless one.
  const int32_t n = 7;
  struct Case {
    const char* text;
    bool ok;
    float a;
    uint8_t b;
    int32_t c;
  };
  // "12.5, , 2" shows an empty middle field taking Switch's default. ", OFF" fails on its empty
  // first field because Time has no default, so a keeps -1. The trailing "," is taken by the last
  // row.
  const Case cases[] = {
      // The time parser reads milliseconds; through the on/off parser OFF is
      // stored as 0 and ON as 1, as without a parser.
      {"12.5, OFF, 3", true, 0.0125f, 0, 3},
      {"12.5, OFF, 3,", true, 0.0125f, 0, 3},
      {"12.5", true, 0.0125f, 0, 7},
      {"12.5, , 2", true, 0.0125f, 0, 2},
      {"12.5, ON", true, 0.0125f, 1, 7},
      {", OFF", false, -1, 9, -1},
      {"12.5, XYZ", false, 0.0125f, 9, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Values v;
    EXPECT_EQ(ParseSetupParameters(ConfigTextCursor(c.text, true), table, n, &v), c.ok);
    EXPECT_FLOAT_EQ(v.a, c.a);
    EXPECT_EQ(v.b, c.b);
    EXPECT_EQ(v.c, c.c);
  }
}

// Every on/off parser's first form (its code 0) is the byte 1, so that a
// byte means the same whichever way its field was read.
TEST(ParseSetupParameters, OnOffParsersStoreTheirOnFormAsOne) {
  struct Case {
    CustomParamParserIndex parser;
    const char* text;
    uint8_t stored;
  };
  // Each parser gives its own meaning to a form: "F" stores 0 through the select parser but 1
  // through the opposite one. "T" is accepted by both and stores 0.
  const Case cases[] = {
      {kCppSelectOnOff, "ON", 1},    {kCppSelectOnOff, "F", 0},     {kCppSelectOnOff, "T", 0},
      {kCppOppositeOnOff, "O", 0},   {kCppOppositeOnOff, "F", 1},   {kCppOppositeOnOff, "T", 0},
      {kCppInputTypeSel, "Mic", 1},  {kCppInputTypeSel, "Line", 0}, {kCppFastSlow, "Fast", 1},
      {kCppFastSlow, "S", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.parser) + " " + c.text);
    // The table is rebuilt for each case, so its single row uses that case's parser.
    const SetupParamDescriptor table[] = {
        {"1\nSwitch", 0, 0, kValueOnOff, offsetof(Values, b), CustomParamParserTable[c.parser], nullptr, 0},
    };
    Values v;
    ASSERT_TRUE(ParseSetupParameters(ConfigTextCursor(c.text, true), table, 1, &v));
    EXPECT_EQ(v.b, c.stored);
  }
}

// Level has been stored, but an empty or missing last field is not enough for a parser entry
// without a default, in all three spellings.
TEST(ParseSetupParameters, AParserEntryAtTheEndNeedsADefault) {
  const SetupParamDescriptor table[] = {
      {"1\nLevel", 0, 0, kValueAnalog, offsetof(Values, a), nullptr, nullptr, kParamSeparatorFollows},
      {"2\nTime", 0, 1, kValueAnalog, offsetof(Values, c), CustomParamParserTable[kCppTime], nullptr, 0},
  };
  for (const char* text : {"1.5", "1.5,", "1.5, "}) {
    SCOPED_TRACE(text);
    Values v;
    EXPECT_FALSE(ParseSetupParameters(ConfigTextCursor(text, true), table, 2, &v));
    EXPECT_EQ(v.a, 1.5f);
    EXPECT_EQ(v.c, -1) << "nothing read for the entry";
  }
}

// With plainRows true, rows inside a '+'...'-' block are not found by a plain lookup. "Freq" gives
// -1, while "Mute", past the null row that closes the name group, gives 5. With plainRows false,
// the '+' label row itself is found.
TEST(SetupParamLookups, RowsGroupsAndAlternatives) {
  const SetupParamDescriptor table[] = {
      {"1\nTrigger", 0, 0, kValueList, 0, nullptr, nullptr, 0},
      {"+2\nSinWave\nSINWAVE", kSetGroupLabel, 0, kValueNone, 0, nullptr, nullptr, 0},
      {"1\nFreq", 1, 0, kValueAnalog, 0, nullptr, nullptr, 0},
      {"-2\nLevel", 1, 1, kValueAnalog, 0, nullptr, nullptr, 0},
      {nullptr, 0, 0, kValueNone, 0, nullptr, nullptr, 0},
      {"3\nMute", 2, 0, kValueOnOff, 0, nullptr, nullptr, 0},
  };
  SetupParamDescriptor found{};
  EXPECT_EQ(LookupSetupParam(table, 6, "Trigger", true, &found), 0);
  EXPECT_EQ(found.valueType, kValueList);
  EXPECT_EQ(LookupSetupParam(table, 6, "Freq", true, nullptr), -1) << "inside a block";
  EXPECT_EQ(LookupSetupParam(table, 6, "Mute", true, nullptr), 5);
  EXPECT_EQ(LookupSetupParam(table, 6, "SinWave", false, nullptr), 1);

  const SetupParamDescriptor *first = nullptr, *end = nullptr;
  // The group is found by its second alias. Its end is table + 4, one past the "-2" row at index
  // 3.
  ASSERT_TRUE(FindKeywordGroup(table, 6, "SINWAVE", &first, &end));
  EXPECT_EQ(first, table + 1);
  EXPECT_EQ(end, table + 4);
  // The search starts after the opener and stops at end, which makes "Freq" reachable here.
  EXPECT_EQ(FindSetupParamIn("Freq", first + 1, end, true), table + 2);
  EXPECT_FALSE(FindKeywordGroup(table, 6, "Square", &first, &end));

  std::string form;
  // Form 0 is "2" with the leading '+' stripped. Form 2 is the second alias, and form 3 does not
  // exist, so it gives an empty string.
  CopyKeywordAlternative(&form, table[1], 0);
  EXPECT_EQ(form, "2");
  CopyKeywordAlternative(&form, table[1], 2);
  EXPECT_EQ(form, "SINWAVE");
  CopyKeywordAlternative(&form, table[1], 3);
  EXPECT_EQ(form, "");
}

// Channel, band and tap references split the same way; only their failure
// is recorded as the lookup error 99.
TEST(ParseParamReference, SplitsModuleAndParameter) {
  struct Case {
    const char* text;
    bool ok;
    const char* module;
    bool moduleQuoted;
    const char* param;
    bool paramQuoted;
  };
  // The text is split at the first '>' and each side is trimmed, so " Main Out > 1>2 " gives "Main
  // Out" and "1>2". Quotes are removed and reported, but text after a closing quote fails. A
  // missing '>' or an empty module fails, while an empty parameter is accepted.
  const Case cases[] = {
      {"Mixer1>3", true, "Mixer1", false, "3", false},
      {" Main Out > 1>2 ", true, "Main Out", false, "1>2", false},
      {"\"front\">\"Level\"", true, "front", true, "Level", true},
      {"\"front\" x>2", false, "", false, "", false},
      {"Mixer1", false, "", false, "", false},
      {">3", false, "", false, "", false},
      {"Mixer1>", true, "Mixer1", false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string module, param;
    bool mq = false, pq = false;
    EXPECT_EQ(ParseParamReference(c.text, &module, &mq, &param, &pq), c.ok);
    // The error is reset so the next check sees only what ParseTerminalReference records: 0 on
    // success, kLookupOther on failure.
    SetLastLookupError(0);
    std::string first, second;
    bool fq = false, sq = false;
    EXPECT_EQ(ParseTerminalReference(c.text, &first, &fq, &second, &sq), c.ok);
    EXPECT_EQ(GetLastLookupError(), c.ok ? 0 : kLookupOther);
    // The outputs of failed parses are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(module, c.module);
    EXPECT_EQ(mq, c.moduleQuoted);
    EXPECT_EQ(param, c.param);
    EXPECT_EQ(pq, c.paramQuoted);
    EXPECT_EQ(first, c.module);
    EXPECT_EQ(fq, c.moduleQuoted);
    EXPECT_EQ(second, c.param);
    EXPECT_EQ(sq, c.paramQuoted);
  }
}

}  // namespace
