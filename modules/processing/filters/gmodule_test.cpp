/*
 * Tests for the PARAMEQ design module that build it from statement text through
 * Filters::CreateGModule and then check the result from outside. They cover which texts are
 * accepted or refused, "band>parameter" lookups, the names written for each parameter, level and
 * mute channels with their messages, bulk setup actions, writing the text back and reading it
 * again, quantization and the factory's two type words. Make and Analog are shared by every test:
 * Make turns text into a module and its setup action, and Analog reads one analog value while
 * recording a failure instead of stopping. Each test builds its own modules, so no state carries
 * over between tests.
 */
#include "modules/processing/filters/gmodule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/last_lookup_error.h"
#include "config/message_buffer.h"
#include "config/qex_config_interfaces.h"
#include "control/action_macro.h"
#include "dspbuild/module_factory.h"
#include "dspbuild/module_setup_test_double.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "modules/processing/family_test_support.h"
#include "modules/processing/filters/filters.h"
#include "modules/processing/filters/param_and_meter.h"
#include "modules/processing/level_mute_test_support.h"
#include "params/uap_test_doubles.h"

namespace {

// Band 1 is unbypassed and band 2 is bypassed with type HS, which lets the reads in
// TwoBandsReadAndQuantized check both the list and the bypass parameters.
const char* const kTwoBands = "{2}: {1000, 1.0, 0, -12, B, OFF}: {5000, 0.7, -3, -12, HS, ON}";
// A bypassed band's analog parameters show their bypass value, so only the
// last band here is bypassed.
const char* const kThreeBands =
    "{3}: {100, 1.0, 0, -12, LS, OFF}: {1000, 2.0, 6, -12, B, OFF}: {8000, 0.7, -3, -6, HS, ON}";
// Both bands are unbypassed, so in the write-back comparison every analog path reads its set value
// rather than a bypass value.
const char* const kTwoActiveBands = "{2}: {1000, 1.0, 0, -12, B, OFF}: {5000, 0.7, -3, -6, HS, OFF}";

// Accepts every module handed over and keeps a counted reference to each, so the test can inspect
// them after Quantize returns.
struct Helper : RCObjectRootEx<RCObjectSingleThreadModel>, IQuantizeHelper {
  bool AddQuantizedModule(IQuantizedModule* module) override {
    modules.emplace_back(module);
    return true;
  }
  std::vector<Ref<IQuantizedModule>> modules;
};

// Holds both outputs of CreateGModule; g() is a plain downcast that is valid only for modules made
// by Make.
struct Made {
  Ref<IGUIModule> module;
  Ref<IAction> setupAction;
  Filters::GModule* g() const { return static_cast<Filters::GModule*>(module.get()); }
};

// Every module gets module number 3, an empty label and a setup with highQ set; the tests expect
// both outputs to be set only when this returns true.
bool Make(const char* text, Made* out, const char* name = "EQ") {
  FakeModuleSetup setup;
  setup.highQ = true;
  ConfigTextCursor cursor(text, true);
  return Filters::CreateGModule(name, "", 3, &cursor, &setup, &out->setupAction, &out->module);
}

// Reads channel 0; on a missing or non-analog parameter it records a failure and returns -1, so a
// loop over cases goes on to the next case.
float Analog(IGUIModule* module, const char* path) {
  Ref<IUserAccessibleParameter> uap;
  EXPECT_TRUE(module->FindParameter(path, nullptr, &uap)) << path;
  Ref<IUAP_Analog> analog;
  if (!uap || !GetUapTypedFace(uap.get(), &analog)) {
    ADD_FAILURE() << path << " is no analog parameter";
    return -1;
  }
  return analog->GetValue(0);
}

TEST(ParamEQText, StatementsAcceptedAndRefused) {
  // 31 is the largest band count the tests accept; the 32-band text is identical apart from its
  // count.
  std::string bands31 = "{31}";
  for (int i = 0; i < 31; ++i) bands31 += ": {1000, 1, 0, -12, B, OFF}";
  std::string bands32 = "{32}";
  for (int i = 0; i < 32; ++i) bands32 += ": {1000, 1, 0, -12, B, OFF}";
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {"two bands", kTwoBands, true},
      {"round and square groups, ';' at the end", "(2)/[1000,1,0,-12,Band,OFF]:(5000,0.7,-3,-12,HighShelf,ON);", true},
      {"one band", "{1}:{1000, 1.0, 0, -12, N, OFF}", true},
      {"31 bands", bands31, true},
      {"32 bands", bands32, false},
      {"fewer bands than declared", "{3}: {1000, 1.0, 0, -12, B, OFF}: {5000, 0.7, -3, -12, HS, ON}", false},
      {"more bands than declared", "{1}: {1000, 1.0, 0, -12, B, OFF}: {5000, 0.7, -3, -12, HS, ON}", false},
      {"five values", "{1}: {1000, 1.0, 0, -12, B}", false},
      {"unknown band type", "{1}: {1000, 1.0, 0, -12, XX, OFF}", false},
      {"no separator after the count", "{1} {1000, 1.0, 0, -12, B, OFF}", false},
      {"no separator between bands", "{2}: {1000, 1.0, 0, -12, B, OFF} {5000, 0.7, -3, -12, HS, ON}", false},
      {"count without group", "2: {1000, 1.0, 0, -12, B, OFF}", false},
      {"count group without number", "{}: {1000, 1.0, 0, -12, B, OFF}", false},
      {"no band group", "{1}:", false},
  };
  // Each case requires the return value, the module and the setup action to agree, so a refused
  // text leaves neither output set.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Made m;
    EXPECT_EQ(Make(c.text.c_str(), &m), c.ok);
    EXPECT_EQ(static_cast<bool>(m.module), c.ok);
    EXPECT_EQ(static_cast<bool>(m.setupAction), c.ok) << "the setup action comes with the module only";
  }
}

TEST(ParamEQModule, TwoBandsReadAndQuantized) {
  Made m;
  ASSERT_TRUE(Make(kTwoBands, &m));
  char type[16];
  // The return value is the length of "PARAMEQ" without its terminator.
  EXPECT_EQ(m.g()->GetTypeName(type, sizeof type), 7);
  EXPECT_STREQ(type, "PARAMEQ");
  // The band count sits in the upper 16 bits: 2 << 16 plus 5 is 131077.
  EXPECT_EQ(m.g()->GetGroupingType(), (2 << 16) + 5);
  EXPECT_FLOAT_EQ(Analog(m.module.get(), "1>FREQ"), 1000.0f);
  // Parameter number 2 is Q, so "1>2" reads band 1's Q of 1.0.
  EXPECT_FLOAT_EQ(Analog(m.module.get(), "1>2"), 1.0f);
  EXPECT_FLOAT_EQ(Analog(m.module.get(), "1>SLOPE"), -12.0f);
  Ref<IUserAccessibleParameter> uap;
  ASSERT_TRUE(m.module->FindParameter("2>TYPE", nullptr, &uap));
  Ref<IUAP_List> list;
  ASSERT_TRUE(GetUapTypedFace(uap.get(), &list));
  EXPECT_EQ(list->GetIndex(0), 1);  // HS
  ASSERT_TRUE(m.module->FindParameter("2>BYPASS", nullptr, &uap));
  Ref<IUAP_OnOff> bypass;
  ASSERT_TRUE(GetUapTypedFace(uap.get(), &bypass));
  // Band 2 was written with ON, so its bypass reads true.
  EXPECT_TRUE(bypass->GetValue(0));

  RCObject2WithoutDeleting<Helper> helper;
  ASSERT_TRUE(m.module->Quantize(&helper));
  // The whole module quantizes to one module, which keeps the design name and has the terminals A1
  // and B1.
  ASSERT_EQ(helper.modules.size(), 1u);
  IQuantizedModule* q = helper.modules[0].get();
  EXPECT_STREQ(q->GetName(), "EQ");
  EXPECT_EQ(q->GetType(), 3);
  Ref<IInputTerminal> input;
  Ref<IOutputTerminal> output;
  EXPECT_TRUE(FindInputTerminalOf(q, "A1", &input));
  EXPECT_TRUE(FindOutputTerminalOf(q, "B1", &output));
}

TEST(ParamEQModule, ParameterPaths) {
  Made m;
  ASSERT_TRUE(Make(kThreeBands, &m));
  struct Case {
    const char* path;
    bool found;
    float value;  // of a found analog parameter
  };
  const Case cases[] = {
      {"2>GAIN", true, 6.0f},  {"2>3", true, 6.0f},     {"2>Q", true, 2.0f},   {"1>FREQ", true, 100.0f},
      {"0>GAIN", false, 0},    {"4>GAIN", false, 0},    {"x>GAIN", false, 0},  {"GAIN", false, 0},
      {"-1>GAIN", false, 0},   {"2>NOPE", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Resetting first means a stale error left by an earlier case cannot satisfy the out-of-range
    // check.
    SetLastLookupError(0);
    Ref<IUserAccessibleParameter> uap;
    EXPECT_EQ(m.module->FindParameter(c.path, nullptr, &uap), c.found);
    if (c.found) {
      EXPECT_FLOAT_EQ(Analog(m.module.get(), c.path), c.value);
    } else {
      // Every kind of refusal reports the same error: a band of 0, 4 or -1, a band that is not a
      // number, a missing band, and an unknown parameter name.
      EXPECT_EQ(GetLastLookupError(), kLookupOutOfRange);
    }
  }
  // Band 2's GAIN is parameter 2 of set 1.
  Ref<IUserAccessibleParameter> byPath;
  ASSERT_TRUE(m.module->FindParameter("2>GAIN", nullptr, &byPath));
  // Members run band by band, six per band, so three bands give 18. Band 2's GAIN is set 1 at
  // position 2: 6 * 1 + 2 is index 8.
  const std::vector<Ref<IUserAccessibleParameter>> members = GroupingMembers(m.g());
  ASSERT_EQ(members.size(), 18u);
  EXPECT_EQ(members[6 + 2].get(), byPath.get());
}

TEST(ParamEQModule, ParametersAreNamedAfterModuleBandAndEntry) {
  Made m;
  ASSERT_TRUE(Make(kTwoBands, &m, "Hall"));
  struct Case {
    const char* path;
    const char* text;
  };
  // Names take the first form of each part: the numbers.
  const Case cases[] = {{"1>FREQ", "Hall>1>1=1000.0;"}, {"2>BYPASS", "Hall>2>6=O;"}, {"2>5", "Hall>2>5=HS;"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Ref<IUserAccessibleParameter> uap;
    ASSERT_TRUE(m.module->FindParameter(c.path, nullptr, &uap));
    // The buffer holds 100 characters, which is enough for these short texts.
    RCObject2WithoutDeleting<TmpMsgBufImpl> buffer(100);
    ASSERT_TRUE(uap->WriteText(false, &buffer));
    EXPECT_STREQ(buffer.GetText(), c.text);
  }
}

TEST(ParamEQModule, LevelAndMuteChannels) {
  Made m;
  ASSERT_TRUE(Make(kThreeBands, &m));
  struct Case {
    uint32_t channel;
    int32_t count;
    const char* level;
    const char* mute;  // null: none
  };
  // Three bands give 3 * 4 = 12 channels. Channel c maps to band c / 4 + 1 and slot c % 4: 9 is
  // band 3, slot 1 (Q), and 2 is band 1's gain, which has the bypass as its mute. Channel 12 is
  // past the end and returns 0.
  const Case cases[] = {
      {0, 12, "1>FREQ", nullptr}, {2, 12, "1>GAIN", "1>BYPASS"}, {9, 12, "3>Q", nullptr},
      {11, 12, "3>TYPE", nullptr}, {12, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    const char* level = nullptr;
    const char* mute = nullptr;
    EXPECT_EQ(m.g()->GetLevelMuteNames(c.channel, &level, &mute), c.count);
    if (c.count == 0) continue;
    EXPECT_STREQ(level, c.level);
    if (c.mute) {
      EXPECT_STREQ(mute, c.mute);
    } else {
      EXPECT_EQ(mute, nullptr);
    }
  }
}

TEST(ParamEQModule, LevelAndMuteMessagesNameTheBand) {
  uap_test::UapLists lists;
  Made m;
  ASSERT_TRUE(Make(kThreeBands, &m));
  struct Case {
    int32_t channel;
    std::vector<std::string> texts;  // title of the hooked level, value message of the hooked mute
  };
  // The prefix 0 marks the hooked level's title and 1 the hooked mute's message; only the gain
  // channel has a mute.
  const Case cases[] = {{9, {"0:B3 Q"}}, {2, {"0:B1 Gain", "1:B1BypsOff"}}, {11, {"0:B3 Type"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    int32_t count = 0;
    EXPECT_EQ(LevelMuteMessages(m.g(), c.channel, &lists, &count), c.texts);
    // The channel count is still reported with the messages.
    EXPECT_EQ(count, 12);
  }
}

TEST(ParamEQModule, BulkSetupActions) {
  Made m;
  ASSERT_TRUE(Make(kThreeBands, &m));
  struct Case {
    const char* text;
    bool ok;
    size_t actions;
  };
  // The module has three bands. A count of 3 with two band groups sets only two bands, giving 12
  // actions (6 per band), while the full text gives 18. A count that differs from the module's, a
  // five-value group or a missing separator is refused.
  const Case cases[] = {
      {"{3}: {1000, 1.0, 0, -12, B, OFF}: {5000, 0.7, -3, -12, HS, ON}", true, 12},
      {kThreeBands, true, 18},
      {"{2}: {1000, 1.0, 0, -12, B, OFF}: {5000, 0.7, -3, -12, HS, ON}", false, 0},
      {"{3}: {1000, 1.0, 0, -12, B}", false, 0},
      {"{3}: {1000, 1.0, 0, -12, B, OFF} {5000, 0.7, -3, -12, HS, ON}", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor text(c.text, true);
    Ref<IAction> action;
    EXPECT_EQ(m.module->CreateBulkSetupAction(&text, &action), c.ok);
    if (!c.ok) {
      // A refused text leaves no action behind.
      EXPECT_FALSE(action);
      continue;
    }
    ASSERT_TRUE(action);
    EXPECT_EQ(static_cast<ActionMacroBase*>(action.get())->GetActions().size(), c.actions);
  }
}

// Renders the write-back calls as design text: the count is closed and
// followed by a separator, a value with flags 8 by a comma.
std::string Render(const std::vector<std::string>& calls) {
  std::string text;
  for (const std::string& call : calls) {
    // Raw characters are copied as they are, so the opening "{" comes first. The count call "int
    // 20 2" then adds "2}:", giving "{2}:".
    if (call.rfind("char ", 0) == 0) text += call.substr(5);
    if (call.rfind("int 20 ", 0) == 0) text += call.substr(7) + "}:";
    if (call.rfind("text 8 ", 0) == 0) text += call.substr(7) + ",";
    if (call.rfind("text 0 ", 0) == 0) text += call.substr(7);
  }
  return text;
}

TEST(ParamEQModule, WrittenBackItReadsTheSame) {
  Made m;
  ASSERT_TRUE(Make(kTwoActiveBands, &m));
  SetupTextRecorder writer;
  ASSERT_TRUE(m.g()->WriteParameters(&writer));
  // At least the opening character, the count and one value must have been written.
  ASSERT_GE(writer.calls.size(), 3u);
  EXPECT_EQ(writer.calls[0], "char {");
  EXPECT_EQ(writer.calls[1], "int 20 2");
  const std::string text = Render(writer.calls);
  Made again;
  ASSERT_TRUE(Make(text.c_str(), &again)) << text;
  for (const char* path : {"1>FREQ", "1>Q", "1>GAIN", "2>FREQ", "2>Q", "2>GAIN", "2>SLOPE"}) {
    EXPECT_FLOAT_EQ(Analog(again.module.get(), path), Analog(m.module.get(), path)) << path;
  }

  // A refused write stops the module's text.
  SetupTextRecorder refusing;
  // Here the call at index 4 is refused; the test expects it to be the last one recorded, so 5
  // calls in all and no writes after it.
  refusing.failAt = 4;
  EXPECT_FALSE(m.g()->WriteParameters(&refusing));
  EXPECT_EQ(refusing.calls.size(), 5u);
}

TEST(ParamEQModule, FactoryKnowsBothTypeWords) {
  // Both words must give the same module. The number 7 becomes the module id, and the quoted label
  // "Front" is read without its quotes.
  for (const char* word : {"PARAMEQ", "PEQ"}) {
    SCOPED_TRACE(word);
    FakeModuleSetup setup;
    std::string rest = std::string(word) + " " + kTwoBands;
    Ref<IAction> action;
    Ref<IGUIModule> module;
    ASSERT_TRUE(CreateGUIModule("EQ", ConfigTextCursor("\"Front\"", false), 7, ConfigTextCursor(rest.c_str(), true),
                                &setup, nullptr, &action, &module));
    EXPECT_EQ(module->GetModuleId(), 7);
    EXPECT_STREQ(module->GetLabel(), "Front");
    EXPECT_TRUE(action);
  }
}

}  // namespace
