/*
 * Tests the STDMIXER design module end to end. It covers which statements are accepted, the
 * parameter names and their texts, lookup with its error codes, bulk setup, and writing the text
 * back and parsing it again. It also checks quantizing onto the matrix procedure with its time and
 * work costs, and creation through the module factory. Shape builds a statement of any size from a
 * zero level, an unmuted pair and one row word.
 */
#include "modules/processing/mixer/gmodule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/last_lookup_error.h"
#include "config/message_buffer.h"
#include "config/qex_config_interfaces.h"
#include "dspbuild/module_factory.h"
#include "dspbuild/module_setup_test_double.h"
#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "modules/processing/family_test_support.h"
#include "modules/processing/matrix/matrix.h"
#include "modules/processing/mixer/actions.h"
#include "modules/processing/mixer/mixer.h"
#include "params/custom_param_parsers.h"
#include "params/uap_accessors.h"

namespace {

// Input 3 is at -6.0 and input 4's mute is O. The row words set a diagonal: input n onto output n.
const char* const kFourByFour =
    "{4,4}:{0.0,F,0.0,F,-6.0,F,0.0,O}:{0.0,F,0.0,F,0.0,F,0.0,F}:{80000000,40000000,20000000,10000000}";

// A text of any shape: every level 0, nothing muted, row words as given.
std::string Shape(int32_t inputs, int32_t outputs, const char* row = "0") {
  // Joins count copies of item with commas inside braces. Shape(2, 1) gives
  // {2,1}:{0,F,0,F}:{0,F}:{0,0}.
  auto group = [](int32_t count, const char* item) {
    std::string text = "{";
    for (int32_t k = 0; k < count; ++k) {
      if (k) text += ",";
      text += item;
    }
    return text + "}";
  };
  std::string text = "{";
  text += std::to_string(inputs);
  text += ",";
  text += std::to_string(outputs);
  text += "}:";
  text += group(inputs, "0,F");
  text += ":";
  text += group(outputs, "0,F");
  text += ":";
  text += group(inputs, row);
  return text;
}

using Made = MadeModule<Mixer::GModule>;

bool Make(const std::string& text, Made* out, const char* name = "Mix") {
  return MakeModule(Mixer::CreateModule, name, text, false, out);
}

TEST(MixerText, StatementsAcceptedAndRefused) {
  // Shapes outside the mixer shapes are refused, as is a missing item, a missing separator between
  // items, or a mute word other than ON or OFF. Separators between groups, or inside a pair, may
  // be left out.
  const StatementCase cases[] = {
      {"the written form", kFourByFour, true},
      {"2 into 1", "{2,1}:{0.0,F,-3.0,O}:{0.0,F}:{80000000,0}", true},
      {"1 into 2", Shape(1, 2), false},
      {"4 into 12", Shape(4, 12), false},
      {"no channels", Shape(0, 0), false},
      {"33 into 4", Shape(33, 4), false},
      {"32 into 32", Shape(32, 32), true},
      {"no separators between groups",
       "{4,4}{0.0,F,0.0,F,-6.0,F,0.0,O}{0.0,F,0.0,F,0.0,F,0.0,F}{80000000,40000000,20000000,10000000}", true},
      {"no separator between level and mute", "{2,1}:{0.0 F,-3.0 O}:{0.0 F}:{80000000,0}", true},
      {"toggle as a mute", "{2,1}:{0.0,T,-3.0,O}:{0.0,F}:{80000000,0}", false},
      {"one input of two", "{2,1}:{0.0,F}:{0.0,F}:{80000000,0}", false},
      {"no separator between inputs", "{2,1}:{0.0,F 3.0,O}:{0.0,F}:{80000000,0}", false},
      {"one row word of two", "{2,1}:{0.0,F,-3.0,O}:{0.0,F}:{80000000}", false},
      {"row word not hexadecimal", "{2,1}:{0.0,F,-3.0,O}:{0.0,F}:{8000000G,0}", false},
      {"no crosspoint group", "{2,1}:{0.0,F,-3.0,O}:{0.0,F}", false},
      {"one count", "{4}:{0.0,F}:{0.0,F}:{0}", false},
  };
  ExpectStatements(Mixer::CreateModule, cases);
}

TEST(MixerModule, ParametersOfTheExample) {
  Made m;
  ASSERT_TRUE(Make(kFourByFour, &m));
  struct Case {
    const char* path;
    const char* text;
  };
  // CrossPoint>2 shows row 2's packed word. CrossPoint2>(2,3) is F because row 2 switches only
  // output 2.
  const Case cases[] = {
      {"In>5", "Mix>1>5=-6.0;"},          {"In>8", "Mix>1>8=O;"},
      {"In>7", "Mix>1>7=0.0;"},        {"Out>1", "Mix>2>1=0.0;"},
      {"CrossPoint>2", "Mix>3>2=40000000;"}, {"CrossPoint2>(2,2)", "Mix>4>(2,2)=O;"},
      {"CrossPoint2>(2,3)", "Mix>4>(2,3)=F;"}, {"4>(4,4)", "Mix>4>(4,4)=O;"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParameterText(m.module.get(), c.path), c.text) << c.path;
  // (132 << 16) | 23 = 8650775.
  EXPECT_EQ(m.g()->GetGroupingType(), ((32 * 4 + 4) << 16) | 23);
  char type[16];
  // The return value is the length of the copied keyword, 8 characters.
  EXPECT_EQ(m.g()->GetTypeName(type, sizeof type), 8);
  EXPECT_STREQ(type, "STDMIXER");

  // Bits past the outputs switch nothing.
  Made all;
  // Every row word is all ones, on a mixer with only four outputs.
  ASSERT_TRUE(Make(Shape(4, 4, "FFFFFFFF"), &all));
  EXPECT_EQ(ParameterText(all.module.get(), "CrossPoint>3"), "Mix>3>3=F0000000;");
  EXPECT_EQ(ParameterText(all.module.get(), "CrossPoint2>(3,4)"), "Mix>4>(3,4)=O;");
}

TEST(MixerModule, ParameterLookup) {
  Made m;
  ASSERT_TRUE(Make(kFourByFour, &m));
  Ref<IUserAccessibleParameter> inputOneMute;
  // Looked up once here, so the alias paths below can be compared against it.
  ASSERT_TRUE(m.module->FindParameter("In>2", nullptr, &inputOneMute));
  struct Case {
    const char* path;
    bool found;
    int32_t error;  // after a failure; 0: none recorded
  };
  // Groups match by number, in any case, and by prefix ("I" for In). An index out of range fails
  // with no error recorded, while an unknown group or a path without a second part records 2.
  const Case cases[] = {
      {"1>2", true, 0},          {"IN>2", true, 0},           {"I>2", true, 0},
      {"Out>8", true, 0},        {"Out>9", false, 0},         {"In>0", false, 0},
      {"CrossPoint>4", true, 0}, {"CrossPoint>5", false, 0},  {"CrossPoint2>(2,3)", true, 0},
      {"CrossPoint2>2,3", false, 0}, {"CrossPoint2>(5,1)", false, 0}, {"CrossPoint2>(1,5)", false, 0},
      {"CrossPoint2>()", false, 0},  {"Bogus>1", false, 2},    {"In", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared before each lookup, so only that lookup's error is seen.
    SetLastLookupError(0);
    Ref<IUserAccessibleParameter> uap;
    EXPECT_EQ(m.module->FindParameter(c.path, nullptr, &uap), c.found);
    if (!c.found) {
      EXPECT_EQ(GetLastLookupError(), c.error);
    }
  }
  for (const char* path : {"1>2", "IN>2"}) {
    Ref<IUserAccessibleParameter> uap;
    ASSERT_TRUE(m.module->FindParameter(path, nullptr, &uap));
    EXPECT_EQ(uap.get(), inputOneMute.get()) << path;
  }

  // Only a packed row comes with a parser of its own.
  Ref<ICustomParamParser> parser;
  Ref<IUserAccessibleParameter> uap;
  ASSERT_TRUE(m.module->FindParameter("CrossPoint>1", &parser, &uap));
  EXPECT_EQ(parser.get(), CustomParamParserTable[kCppBitmappedOnOff]);
  // The parser still holds the value from the previous lookup, because In>1 does not touch it.
  ASSERT_TRUE(m.module->FindParameter("In>1", &parser, &uap));
  EXPECT_EQ(parser.get(), CustomParamParserTable[kCppBitmappedOnOff]) << "left as the caller had it";
}

TEST(MixerModule, BulkSetupTakesAnyShape) {
  Made m;
  ASSERT_TRUE(Make(kFourByFour, &m));
  struct Case {
    std::string text;
    bool ok;
  };
  // A 2 x 1 text is taken by a 4 x 4 module. The 1 x 2 text has no mixer shape, and the cut-off
  // text fails partway.
  const Case cases[] = {{kFourByFour, true}, {Shape(2, 1), true}, {Shape(1, 2), false}, {"{4,4}:{0.0,F}", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor text(c.text.c_str(), true);
    Ref<IAction> action;
    EXPECT_EQ(m.module->CreateBulkSetupAction(&text, &action), c.ok);
    EXPECT_EQ(static_cast<bool>(action), c.ok);
  }
}

TEST(MixerModule, WrittenBackItReadsTheSame) {
  Made m;
  ASSERT_TRUE(Make("{2,1}:{-1.5,F,-3.0,O}:{2.0,F}:{80000000,0}", &m));
  SetupTextRecorder writer;
  ASSERT_TRUE(m.g()->WriteParameters(&writer));
  // For a 2 x 1 mixer the calls are: the shape counts, each input as level text then mute text,
  // the output pair, then the rows. The last row's word 0 is written as 00000000 with flags 4.
  const std::vector<std::string> expected = {
      "char {",      "int 8 2",    "int 20 1", "char {",          "text 8 -1.5", "text 0 F", "char ,",
      "text 8 -3.0", "text 0 O",   "char }",   "char :",          "char {",      "text 8 2.0", "text 0 F",
      "char }",      "char :",     "char {",   "text 8 80000000", "text 4 00000000",
  };
  EXPECT_EQ(writer.calls, expected);
  const std::string text = RenderSetupText(writer.calls);
  Made again;
  // The rendered text must parse again and give the same parameter texts.
  ASSERT_TRUE(Make(text, &again)) << text;
  for (const char* path : {"In>1", "In>2", "In>3", "In>4", "Out>1", "Out>2", "CrossPoint>1", "CrossPoint>2"}) {
    EXPECT_EQ(ParameterText(again.module.get(), path), ParameterText(m.module.get(), path)) << path;
  }

  SetupTextRecorder refusing;
  // Failing the call at index 7 leaves exactly 8 recorded calls, so nothing is written after the
  // failing call.
  refusing.failAt = 7;
  EXPECT_FALSE(m.g()->WriteParameters(&refusing));
  EXPECT_EQ(refusing.calls.size(), 8u);
}

TEST(MixerModule, QuantizedMixersRunOnTheMatrixProcedure) {
  struct Case {
    int32_t inputs;
    int32_t outputs;
    uint32_t time;
    uint32_t work;
  };
  // Expected processing time and work memory for each shape; the delay is 0 in every case.
  const Case cases[] = {
      {2, 1, 98, 160}, {4, 4, 166, 240}, {4, 8, 302, 400}, {8, 24, 1662, 1840}, {16, 32, 4382, 4528}, {32, 32, 8734, 8752},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.inputs) + " x " + std::to_string(c.outputs));
    Made m;
    ASSERT_TRUE(Make(Shape(c.inputs, c.outputs), &m));
    RecordingQuantizeHelper helper;
    ASSERT_TRUE(m.module->Quantize(&helper));
    ASSERT_EQ(helper.modules.size(), 1u);
    IQuantizedModule* q = helper.modules[0].get();
    EXPECT_STREQ(q->GetName(), "Mix");
    EXPECT_EQ(q->GetType(), kMatrixModuleType);
    Ref<IInputTerminal> input;
    Ref<IOutputTerminal> output;
    // Terminals are numbered from 1, so the last input is A followed by the input count.
    EXPECT_TRUE(FindInputTerminalOf(q, (std::string("A") + std::to_string(c.inputs)).c_str(), &input));
    EXPECT_TRUE(FindOutputTerminalOf(q, (std::string("B") + std::to_string(c.outputs)).c_str(), &output));
    Ref<IProcObjBuilder> builder;
    ASSERT_TRUE(q->CreateProcObjBuilder(&builder));
    ASSERT_TRUE(builder->AddModule(q));
    Ref<IProcedureObj> object;
    ASSERT_TRUE(builder->Build(&object));
    // delay starts at 1, so expecting 0 afterwards shows that GetResources wrote it.
    uint32_t time = 0, delay = 1, work = 0;
    ASSERT_TRUE(object->GetResources(&time, &delay, &work));
    EXPECT_EQ(time, c.time);
    EXPECT_EQ(delay, 0u);
    EXPECT_EQ(work, c.work);
  }
}

TEST(MixerModule, FactoryMakesStdMixers) {
  FakeModuleSetup setup;
  std::string rest = std::string("STDMIXER ") + kFourByFour;
  Ref<IAction> action;
  Ref<IGUIModule> module;
  // The label comes from the quoted text, and the rest parses as a STDMIXER statement that also
  // yields a setup action.
  ASSERT_TRUE(CreateGUIModule("Mix", ConfigTextCursor("\"Desk\"", false), 2, ConfigTextCursor(rest.c_str(), true),
                              &setup, nullptr, &action, &module));
  EXPECT_TRUE(action);
  EXPECT_STREQ(module->GetLabel(), "Desk");
}

}  // namespace
