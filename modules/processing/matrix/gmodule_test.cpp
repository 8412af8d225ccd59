/*
 * Tests the MATRIXHS design module through its parameter text. It covers which statements parse,
 * how crosspoint parameters are found and shown, that all four keywords build the same module,
 * bulk setup against the module's size, writing back and reading again, and quantizing into one
 * matrix DSP module. Items and Square build texts of N x N switches and levels. Make builds a
 * module through the factory's creator, so each parameter text starts with its name ("Mat>" unless
 * a name is given). Each test builds its own modules; ParameterLookup resets the last-lookup error
 * before every lookup it checks.
 */
#include "modules/processing/matrix/gmodule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/last_lookup_error.h"
#include "config/message_buffer.h"
#include "config/qex_config_interfaces.h"
#include "control/action_macro.h"
#include "dspbuild/module_factory.h"
#include "dspbuild/meter_info.h"
#include "dspbuild/module_setup_test_double.h"
#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "modules/processing/family_test_support.h"
#include "modules/processing/matrix/matrix.h"
#include "params/uap_accessors.h"

namespace {

// The header's example: crosspoints 1 to 4 have the switches O, F, O, O and the levels 0.0, -6.0,
// -3.5, 0.0.
const char* const kTwoByTwo = "{2}:{O,F,O,O}:{0.0,-6.0,-3.5,0.0}";

// N x N items of one word, comma-separated, in a group.
std::string Items(int32_t count, const char* item) {
  std::string text = "{";
  // A comma goes before every item but the first, so Items(3, "O") gives "{O,O,O}" and a count of
  // 0 gives "{}".
  for (int32_t k = 0; k < count; ++k) text += std::string(k ? "," : "") + item;
  return text + "}";
}

std::string Square(int32_t n, const char* switchWord = "O", const char* level = "0") {
  std::string text = "{";
  text += std::to_string(n);
  // Square(2) gives "{2}:{O,O,O,O}:{0,0,0,0}". Square(33) writes 1089 items per group, so the
  // count alone decides that case.
  text += "}:" + Items(n * n, switchWord) + ":" + Items(n * n, level);
  return text;
}

using Made = MadeModule<MatrixHS::GModule>;

bool Make(const std::string& text, Made* out, const char* name = "Mat") {
  return MakeModule(MatrixHS::CreateModule, name, text, false, out);
}

// The reader accepts other brackets, other separators, the words ON, OFF, 1 and TOGGLE, and stray
// text after a value within a group. It refuses a count outside 1..32, a group short of N x N
// items, a missing separator and an unknown switch word.
TEST(MatrixHSText, StatementsAcceptedAndRefused) {
  const StatementCase cases[] = {
      {"the written form", kTwoByTwo, true},
      {"other brackets and separators", "(2)/[ON,OFF,1,TOGGLE];(0,-6,-3.5,0)", true},
      {"text after the count and after the last values", "{1 x}:{F junk}:{-3 junk}", true},
      {"one input", "{1}:{F}:{-3}", true},
      {"32 inputs", Square(32), true},
      {"33 inputs", Square(33), false},
      {"no inputs", "{0}:{}:{}", false},
      {"negative count", "{-2}:{O,O,O,O}:{0,0,0,0}", false},
      {"three switches of four", "{2}:{O,F,O}:{0.0,-6.0,-3.5,0.0}", false},
      {"three levels of four", "{2}:{O,F,O,O}:{0.0,-6.0,-3.5}", false},
      {"no separator between values", "{2}:{O,F O,O}:{0.0,-6.0,-3.5,0.0}", false},
      {"no separator between groups", "{2}{O,F,O,O}:{0.0,-6.0,-3.5,0.0}", false},
      {"unknown switch word", "{2}:{O,X,O,O}:{0.0,-6.0,-3.5,0.0}", false},
      {"level group missing", "{2}:{O,F,O,O}", false},
      {"count group without number", "{}:{O}:{0}", false},
  };
  ExpectStatements(MatrixHS::CreateModule, cases);
}

TEST(MatrixHSModule, CrosspointsOfTheExample) {
  Made m;
  ASSERT_TRUE(Make(kTwoByTwo, &m));
  // Crosspoint k = 2i + j + 1; the switch shows "O" while it passes.
  struct Case {
    const char* path;
    const char* text;
  };
  const Case cases[] = {
      {"1>1", "Mat>1>1=O;"},    {"1>2", "Mat>1>2=F;"},    {"1>3", "Mat>1>3=O;"},    {"1>4", "Mat>1>4=O;"},
      {"2>1", "Mat>2>1=0.0;"},  {"2>2", "Mat>2>2=-6.0;"}, {"2>3", "Mat>2>3=-3.5;"}, {"2>4", "Mat>2>4=0.0;"},
  };
  // With k = 2i + j + 1, "1>2" is input 0 into output 1, which the example switches off.
  for (const Case& c : cases) EXPECT_EQ(ParameterText(m.module.get(), c.path), c.text) << c.path;

  // Input 1 into output 2 is switched off: its gain set's mute is on.
  Ref<IUserAccessibleParameter> uap;
  ASSERT_TRUE(m.module->FindParameter("1>2", nullptr, &uap));
  Ref<IUAP_OnOff> mute;
  ASSERT_TRUE(GetUapTypedFace(uap.get(), &mute));
  // Channel 0 of the switch's on/off face reads true for a crosspoint given "F".
  EXPECT_TRUE(mute->GetValue(0));

  // "T" passes like "O".
  Made toggled;
  ASSERT_TRUE(Make("{1}:{T}:{-1}", &toggled));
  // A crosspoint read as "T" is shown afterwards as "O".
  EXPECT_EQ(ParameterText(toggled.module.get(), "1>1"), "Mat>1>1=O;");

  EXPECT_EQ(m.g()->GetGroupingType(), ((32 * 2 + 2) << 16) | 11);
  const char* level = nullptr;
  const char* mutePath = nullptr;
  // The matrix reports no level/mute names and, below, no meter.
  EXPECT_EQ(m.g()->GetLevelMuteNames(0, &level, &mutePath), 0);
  Ref<IMeterInfo> meter;
  EXPECT_FALSE(m.module->GetMeterInfo(&meter));
}

// A 4 x 4 module has crosspoints 1..16. "1>0", "2>17" and the unreadable "1>x" record error 2. A
// first number other than 1 or 2 fails with nothing recorded. A path without a crosspoint part
// ("1" or "") records 99.
TEST(MatrixHSModule, ParameterLookup) {
  Made m;
  ASSERT_TRUE(Make(Square(4), &m));
  struct Case {
    const char* path;
    bool found;
    int32_t error;  // the last-lookup error after a failure, 0: none recorded
  };
  const Case cases[] = {
      {"1>16", true, 0},   {"2>1", true, 0},   {"1>0", false, 2},     {"2>17", false, 2},
      {"3>1", false, 0},   {"0>1", false, 0},  {"x>1", false, 0},     {"1>x", false, 2},
      {"1", false, 99},    {"", false, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Clears any error left by the previous case, so a case expecting none recorded can't pass on
    // a leftover.
    SetLastLookupError(0);
    Ref<IUserAccessibleParameter> uap;
    EXPECT_EQ(m.module->FindParameter(c.path, nullptr, &uap), c.found);
    // The parameter is set only when the lookup succeeds.
    EXPECT_EQ(static_cast<bool>(uap), c.found);
    if (!c.found) {
      EXPECT_EQ(GetLastLookupError(), c.error);
    }
  }

  // 1>16 is the switch of input 4 into output 4, the last of the members.
  Ref<IUserAccessibleParameter> last;
  ASSERT_TRUE(m.module->FindParameter("1>16", nullptr, &last));
  Ref<IEnumXXX<IUserAccessibleParameter>> all;
  ASSERT_TRUE(m.g()->EnumGroupingMembers(&all));
  std::vector<Ref<IUserAccessibleParameter>> members;
  Ref<IUserAccessibleParameter> item;
  uint32_t fetched = 0;
  while (all->Next(1, &item, &fetched) == S_OK && fetched == 1) members.push_back(item);
  // Two parameters, a switch and a level, for each of the 16 crosspoints.
  ASSERT_EQ(members.size(), 32u);
  EXPECT_EQ(members.back().get(), last.get());
}

TEST(MatrixHSModule, BothKeywordsMakeTheSameModule) {
  for (const char* word : {"MATRIX", "MATRIXHS", "MATRIXMIXER", "MATRIXMIXERHS"}) {
    SCOPED_TRACE(word);
    FakeModuleSetup setup;
    std::string rest = std::string(word) + " " + kTwoByTwo;
    Ref<IAction> action;
    Ref<IGUIModule> module;
    // The label comes from the quoted first text; the rest is the keyword followed by the
    // parameter text.
    ASSERT_TRUE(CreateGUIModule("Mat", ConfigTextCursor("\"Main\"", false), 7, ConfigTextCursor(rest.c_str(), true),
                                &setup, nullptr, &action, &module));
    EXPECT_TRUE(action);
    EXPECT_STREQ(module->GetLabel(), "Main");
    char type[16];
    // The type name is "MATRIXHS" for every keyword, and the answer is its length of 8 characters.
    EXPECT_EQ(static_cast<MatrixHS::GModule*>(module.get())->GetTypeName(type, sizeof type), 8);
    EXPECT_STREQ(type, "MATRIXHS");
  }
}

// A bulk setup text must give this module's own N: a 3 x 3 or 1 x 1 text is refused for the 2 x 2
// module, as is a short switch group.
TEST(MatrixHSModule, BulkSetupTextsOfTheModulesSize) {
  Made m;
  ASSERT_TRUE(Make(kTwoByTwo, &m));
  struct Case {
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {"{2}:{F,F,O,T}:{-1,-2,-3,-4}", true},
      {Square(3), false},
      {"{1}:{F}:{-1}", false},
      {"{2}:{F,F,O}:{-1,-2,-3,-4}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor text(c.text.c_str(), true);
    Ref<IAction> action;
    EXPECT_EQ(m.module->CreateBulkSetupAction(&text, &action), c.ok);
    EXPECT_EQ(static_cast<bool>(action), c.ok);
    // A level and a switch action per crosspoint.
    if (c.ok) {
      // 2 x 2 crosspoints, each with a level action and a switch action, make 8.
      EXPECT_EQ(static_cast<ActionMacroBase*>(action.get())->GetActions().size(), 8u);
    }
  }
}

TEST(MatrixHSModule, WrittenBackItReadsTheSame) {
  Made m;
  // Crosspoint 3 is given "T" so the written text shows it as "O".
  ASSERT_TRUE(Make("{2}:{O,F,T,F}:{0.0,-6.0,-3.5,-60.0}", &m));
  SetupTextRecorder writer;
  ASSERT_TRUE(m.g()->WriteParameters(&writer));
  const std::vector<std::string> expected = {
      "char {",      "int 20 2",    "char {",      "text 0 O",      "char ,",   "text 0 F", "char ,",
      "text 0 O",    "char ,",      "text 0 F",    "text 0 }:{",    "text 0 0.0", "char ,", "text 0 -6.0",
      "char ,",      "text 0 -3.5", "char ,",      "text 0 -60.0",  "char }",
  };
  EXPECT_EQ(writer.calls, expected);
  const std::string text = RenderSetupText(writer.calls);
  Made again;
  // The rendered text must parse again and give every crosspoint the same parameter text.
  ASSERT_TRUE(Make(text, &again)) << text;
  for (const char* path : {"1>1", "1>2", "1>3", "1>4", "2>1", "2>2", "2>3", "2>4"}) {
    EXPECT_EQ(ParameterText(again.module.get(), path), ParameterText(m.module.get(), path)) << path;
  }

  SetupTextRecorder refusing;
  refusing.failAt = 5;
  EXPECT_FALSE(m.g()->WriteParameters(&refusing));
  // With the sixth call refused, WriteParameters returns false and makes no seventh call.
  EXPECT_EQ(refusing.calls.size(), 6u);
}

TEST(MatrixHSModule, QuantizesIntoOneMatrixModule) {
  Made m;
  ASSERT_TRUE(Make(Square(3), &m, "Big"));
  RecordingQuantizeHelper helper;
  ASSERT_TRUE(m.module->Quantize(&helper));
  ASSERT_EQ(helper.modules.size(), 1u);
  IQuantizedModule* q = helper.modules[0].get();
  EXPECT_STREQ(q->GetName(), "Big");
  EXPECT_EQ(q->GetType(), kMatrixModuleType);
  for (const char* name : {"A1", "A3"}) {
    Ref<IInputTerminal> input;
    EXPECT_TRUE(FindInputTerminalOf(q, name, &input)) << name;
  }
  Ref<IOutputTerminal> output;
  EXPECT_TRUE(FindOutputTerminalOf(q, "B3", &output));
  // The 3 x 3 module has terminals A1..A3 and B1..B3 only; rounding up to four outputs happens
  // just inside the procedure.
  EXPECT_FALSE(FindOutputTerminalOf(q, "B4", &output));

  // 3 x 3 runs as 3 x 4.
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(q->CreateProcObjBuilder(&builder));
  ASSERT_TRUE(builder->AddModule(q));
  uint32_t time = 0, delay = 0, work = 0;
  ASSERT_TRUE(builder->GetResources(&time, &delay, &work));
  // The figures use B = 4. Time is 17 x 3 x 4 / 2 + 30 = 132. Work is 96 + 24 + 32 + 48 = 200.
  EXPECT_EQ(time, 17u * 12 / 2 + 30);
  EXPECT_EQ(work, 8u * 12 + 8 * 3 + 8 * 4 + 48);
}

}  // namespace
