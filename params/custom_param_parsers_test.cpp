/*
 * Checks every parser in CustomParamParserTable through the interface of its kind: which kinds it
 * answers, that a static parser survives its last Release, and Format and Parse on value, range,
 * length and keyword cases. Format results are read through a '#'-filled buffer, so writes past
 * len, or any write from a failed Format, fail the test.
 */
#include "params/custom_param_parsers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/step_test_support.h"

namespace {

template <class I>
I* Typed(int32_t index, int32_t kind) {
  Ref<ICustomParamParser> typed;
  // GetTypedParser must succeed and hand back a non-null parser, otherwise the step stops here.
  RequireStep(CustomParamParserTable[index]->GetTypedParser(kind, &typed) && typed, "parser " + std::to_string(index));
  return static_cast<I*>(typed.get());
}
ICPPAnalog* Analog(int32_t index) { return Typed<ICPPAnalog>(index, kCppKindAnalog); }
ICPPOnOff* OnOff(int32_t index) { return Typed<ICPPOnOff>(index, kCppKindOnOff); }
ICPPList* List(int32_t index) { return Typed<ICPPList>(index, kCppKindList); }

// Format's text, read as the callers do: by the returned length. The rest
// of the buffer keeps a marker so that writes beyond the length show.
template <class I, class V>
std::string FormatOf(I* parser, V value, int32_t len, int32_t* n) {
  char buf[64];
  std::memset(buf, '#', sizeof buf);
  *n = parser->Format(value, buf, len);
  EXPECT_GE(*n, 0);
  // Bytes from len on must still be '#', even when Format succeeded.
  for (int32_t i = len; i < static_cast<int32_t>(sizeof buf); ++i) {
    EXPECT_EQ(buf[i], '#') << "written beyond len at " << i;
  }
  if (*n == 0) {
    // A Format that returns 0 must leave the whole buffer up to len untouched.
    for (int32_t i = 0; i < len; ++i) EXPECT_EQ(buf[i], '#') << "a failed Format wrote";
  }
  return std::string(buf, static_cast<size_t>(*n));
}

TEST(CustomParamParsers, TableKindsAndStaticLifetime) {
  // One expected kind per table position: 0 analog, 1 on/off, 2 list, following
  // CustomParamParserIndex.
  const int32_t kinds[kCustomParamParserCount] = {2, 2, 0, 0, 2, 2, 2, 1, 1, 2, 1, 1,
                                                  0, 2, 0, 2, 2, 2, 0, 2, 2, 2, 2, 2};
  for (int32_t i = 0; i < kCustomParamParserCount; ++i) {
    SCOPED_TRACE("parser " + std::to_string(i));
    // Kind 3 matches no parser, so every parser must refuse it.
    for (int32_t kind = 0; kind <= 3; ++kind) {
      Ref<ICustomParamParser> typed;
      EXPECT_EQ(CustomParamParserTable[i]->GetTypedParser(kind, &typed), kind == kinds[i]);
      // A matching kind must hand out the table's own object; a refused kind leaves typed null.
      EXPECT_EQ(typed.get(), kind == kinds[i] ? CustomParamParserTable[i] : nullptr);
    }
  }
  // The last Release of a static parser leaves it usable.
  ICustomParamParser* p = CustomParamParserTable[kCppTime];
  p->AddRef();
  // Release reports a count of 0, but the object is never freed, so the Format call after it still
  // works.
  EXPECT_EQ(p->Release(), 0u);
  int32_t n = 0;
  EXPECT_EQ(FormatOf(Analog(kCppTime), 0.0125f, 10, &n), "12.5");
}

TEST(CustomParamParsers, AnalogFormat) {
  struct Case {
    int32_t parser;
    float value;
    int32_t len;
    const char* text;  // "" when Format must return 0
  };
  const Case cases[] = {
      {kCppTime, 0.0125f, 10, "12.5"},
      {kCppTime, 0.0125f, 4, "12.5"},
      {kCppTime, 0.0125f, 3, ""},
      {kCppTime, 0.2f, 10, "200.0"},
      {kCppDelaySample, 0.001f, 10, "48"},
      {kCppDelaySample, 3.0f, 10, "144000"},
      {kCppDelaySample, -0.001f, 10, "-48"},
      {kCppDelaySample, 1e30f, 60, ""},
      {kCppPercent, 0.255f, 10, "25.5"},
      {kCppSurroundMasterFader, -12.5f, 10, "-12.5"},
      {kCppBitmappedOnOff, 1.0f, 10, ""},
      // A value whose text exceeds any scratch line still cannot overrun.
      {kCppTime, 3e38f, 40, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("parser " + std::to_string(c.parser) + " value " + std::to_string(c.value) +
                 " len " + std::to_string(c.len));
    int32_t n = 0;
    EXPECT_EQ(FormatOf(Analog(c.parser), c.value, c.len, &n), c.text);
    EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.text)));
  }
}

TEST(CustomParamParsers, AnalogParse) {
  struct Case {
    int32_t parser;
    const char* text;
    int32_t len;
    bool ok;
    float value;
  };
  const Case cases[] = {
      {kCppTime, "12.5", -1, true, 0.0125f},
      {kCppTime, "12.5", 2, true, 0.012f},
      {kCppTime, "abc", -1, true, 0.0f},
      {kCppDelaySample, "480", -1, true, 0.01f},
      {kCppDelaySample, "48", -1, true, 0.001f},
      {kCppPercent, "25", -1, true, 0.25f},
      {kCppSurroundMasterFader, "  F", -1, true, 0.0f},
      {kCppSurroundMasterFader, "-12.5", -1, true, -12.5f},
      {kCppSurroundMasterFader, " 3", -1, true, 3.0f},
      {kCppBitmappedOnOff, "1", -1, false, 7.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("parser " + std::to_string(c.parser) + " '" + c.text + "'");
    float out = 7.0f;
    EXPECT_EQ(Analog(c.parser)->Parse(c.text, c.len, &out), c.ok);
    // Single precision: the float of the text divided as a float.
    EXPECT_EQ(out, c.value);
  }
}

TEST(CustomParamParsers, OnOff) {
  struct Case {
    int32_t parser;
    const char* on;
    const char* off;
  };
  const Case formats[] = {
      {kCppInputTypeSel, "M", "L"},
      {kCppFastSlow, "F", "S"},
      {kCppSelectOnOff, "O", "F"},
      {kCppOppositeOnOff, "F", "O"},
  };
  for (const Case& c : formats) {
    SCOPED_TRACE("parser " + std::to_string(c.parser));
    int32_t n = 0;
    // A single-letter first alias fits in len 1; len 0 must write nothing.
    EXPECT_EQ(FormatOf(OnOff(c.parser), true, 1, &n), c.on);
    EXPECT_EQ(FormatOf(OnOff(c.parser), false, 1, &n), c.off);
    EXPECT_EQ(FormatOf(OnOff(c.parser), false, 0, &n), "");
  }

  struct ParseCase {
    int32_t parser;
    const char* text;
    int32_t code;  // -1: fails
  };
  const ParseCase parses[] = {
      {kCppInputTypeSel, "Mic", 0},   {kCppInputTypeSel, "Li", 1},
      {kCppInputTypeSel, "ON", -1},   {kCppFastSlow, "1", 0},
      {kCppFastSlow, "Slow", 1},      {kCppSelectOnOff, "ON", 0},
      {kCppSelectOnOff, "OF", 1},     {kCppSelectOnOff, "Toggle", 2},
      {kCppSelectOnOff, "", -1},      {kCppSelectOnOff, "on", -1},
      {kCppOppositeOnOff, "ON", 1},   {kCppOppositeOnOff, "0", 0},
      {kCppOppositeOnOff, "T", 2},
  };
  for (const ParseCase& c : parses) {
    SCOPED_TRACE("parser " + std::to_string(c.parser) + " '" + c.text + "'");
    int32_t code = -1;
    EXPECT_EQ(OnOff(c.parser)->Parse(c.text, -1, &code), c.code >= 0);
    // A failed parse must leave code at its starting -1.
    EXPECT_EQ(code, c.code);
  }
}

TEST(CustomParamParsers, ListFormat) {
  struct Case {
    int32_t parser;
    int32_t value;
    const char* text;  // "" when Format must return 0
  };
  const Case cases[] = {
      {kCppInputLRM, 2, "M"},          {kCppInputLRM, 3, ""},
      {kCppInputLRMS, 3, "S"},         {kCppSigGenType, 0, "1"},
      {kCppSigGenType, 3, "4"},        {kCppSigGenType, 4, ""},
      {kCppFilterType, 1, "HS"},       {kCppFilterType, 6, "AS"},
      {kCppFilterType, 7, ""},         {kCppFilterType, -1, ""},
      {kCppMeterType, 1, "R"},         {kCppCrsovrType, 14, "Lin48"},
      {kCppSurroundInputTypes, 2, "DD51"},
      {kCppSurroundUnknown1, 0, "F"},  {kCppSurroundUnknown2, 0, "B"},
      {kCppSurroundPlaybackChannel, 5, "LFE"},
      {kCppOnOffAuto, 0, "F"},         {kCppOnOffAuto, 1, "O"},
      {kCppOnOffAuto, 2, "A"},         {kCppOnOffAuto, 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("parser " + std::to_string(c.parser) + " value " + std::to_string(c.value));
    int32_t n = 0;
    EXPECT_EQ(FormatOf(List(c.parser), c.value, 10, &n), c.text);
  }
  int32_t n = 0;
  EXPECT_EQ(FormatOf(List(kCppCrsovrType), 14, 4, &n), "") << "Lin48 needs 5 characters";
}

TEST(CustomParamParsers, SelectorWritesItsNulAndNeedsTenCharacters) {
  ICPPList* selector = List(kCppSelector);
  char buf[16];
  std::memset(buf, '#', sizeof buf);
  // Format(0) writes "1" and its NUL but reports length 1.
  EXPECT_EQ(selector->Format(0, buf, 10), 1);
  EXPECT_STREQ(buf, "1");
  std::memset(buf, '#', sizeof buf);
  // Len 9 fails although "1" and its NUL would fit, because Format requires at least ten places.
  EXPECT_EQ(selector->Format(0, buf, 9), 0);
  EXPECT_EQ(buf[0], '#');
  // -2 + 1 prints as 4294967295: ten digits and the NUL need eleven places.
  EXPECT_EQ(selector->Format(-2, buf, 10), 0);
  EXPECT_EQ(buf[10], '#');
  EXPECT_EQ(selector->Format(-2, buf, 11), 10);
  EXPECT_STREQ(buf, "4294967295");
}

TEST(CustomParamParsers, ListParse) {
  struct Case {
    int32_t parser;
    const char* text;
    int32_t value;  // -1: fails
  };
  const Case cases[] = {
      {kCppInputLRM, "Left", 0},
      {kCppInputLRM, "Sidechain", -1},
      {kCppInputLRMS, "Side", 3},
      {kCppSigGenType, "Sweep", 3},
      {kCppSigGenType, "P", 2},
      {kCppFilterType, "Low", 2},
      {kCppFilterType, "HighPass", 4},
      {kCppFilterType, "SA", 6},
      {kCppFilterType, "", -1},
      {kCppMeterType, "Rms", 1},
      {kCppCrsovrType, "BES24", 8},
      {kCppCrsovrType, "But", 0},
      {kCppSelector, "0", -1},
      {kCppSelector, "3", 2},
      {kCppSelector, "x", -1},
      {kCppSurroundInputSrcs, "coax", 1},
      {kCppSurroundInputTypes, "DTS5", 10},
      {kCppSurroundInputTypes, "AC3", 2},
      {kCppSurroundInputTypes, "dts50", -1},
      {kCppSurroundRoomTypes, "NA", 2},
      {kCppSurroundPlaybackSource, "L", 1},
      {kCppSurroundPlaybackSource, "LR", 2},
      {kCppSurroundPlaybackChannel, "LS", 2},
      {kCppOnOffAuto, "2", 2},
      {kCppOnOffAuto, "OFF", 0},
      {kCppOnOffAuto, "On", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("parser " + std::to_string(c.parser) + " '" + c.text + "'");
    int32_t value = -1;
    EXPECT_EQ(List(c.parser)->Parse(c.text, -1, &value), c.value >= 0);
    EXPECT_EQ(value, c.value);
  }
}

TEST(CustomParamParsers, ParseTakesOnlyLenCharacters) {
  int32_t value = -1;
  // "HighShelfX" cut to 9 characters is exactly HighShelf.
  EXPECT_TRUE(List(kCppFilterType)->Parse("HighShelfX", 9, &value));
  EXPECT_EQ(value, 1);
  // Len 0 gives an empty word, which every lookup rejects.
  EXPECT_FALSE(List(kCppFilterType)->Parse("HighShelfX", 0, &value));
  int32_t code = -1;
  // Cut to three characters, "OFFICE" is "OFF", which gives code 1.
  EXPECT_TRUE(OnOff(kCppSelectOnOff)->Parse("OFFICE", 3, &code));
  EXPECT_EQ(code, 1);
}

}  // namespace
