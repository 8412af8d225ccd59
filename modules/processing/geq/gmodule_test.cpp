/*
 * Tests the GEQ design module from statement text through its parameters. Statements are built
 * with helpers and checked for which separators and shapes are accepted. The tests then cover the
 * 33 parameter sets, their numeric and named paths, the one level channel per band with its label
 * title, and writing the text back and re-reading it. Bulk setup actions, applying a whole record
 * and the factory's two type words come last.
 */
#include "modules/processing/geq/gmodule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "control/action_macro.h"
#include "dspbuild/module_factory.h"
#include "dspbuild/module_setup_test_double.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "modules/processing/family_test_support.h"
#include "modules/processing/level_mute_test_support.h"
#include "modules/processing/geq/geq.h"
#include "params/uap_test_doubles.h"

namespace {

// The gains (band 1 first) joined by separator, then "OFF, OFF" or tail.
std::string GainGroup(const std::vector<float>& gains, const char* separator = ", ",
                      const char* tail = "OFF, OFF") {
  std::string text = "{";
  // std::to_string writes six decimals, so 0 becomes "0.000000". Every gain, the last one
  // included, is followed by the separator.
  for (float gain : gains) text += std::to_string(gain) + separator;
  return text + tail + "}";
}

std::string Zeros(const char* separator = ", ", const char* tail = "OFF, OFF") {
  return GainGroup(std::vector<float>(31, 0.0f), separator, tail);
}

// Band k has gain (k - 16) / 2 dB: -7.5 .. +7.5.
std::vector<float> Ramp() {
  std::vector<float> gains;
  // k = 1 gives -7.5, k = 16 gives 0 and k = 31 gives 7.5, so the first, middle and last bands
  // differ.
  for (int k = 1; k <= 31; ++k) gains.push_back(static_cast<float>(k - 16) / 2.0f);
  return gains;
}

struct Made {
  Ref<IGUIModule> module;
  Ref<IAction> setupAction;
  // g() is the module seen as the family's GModule, which gives the tests its table-module calls.
  GraphicEQ::GModule* g() const { return static_cast<GraphicEQ::GModule*>(module.get()); }
};

bool Make(const std::string& text, Made* out, const char* name = "EQ1", bool highQ = true) {
  FakeModuleSetup setup;
  setup.highQ = highQ;
  ConfigTextCursor cursor(text.c_str(), true);
  // Module number 4. highQ is handed to the fake setup, and Make returns whatever CreateModule
  // returns.
  return GraphicEQ::CreateModule(name, "", 4, &cursor, &setup, &out->setupAction, &out->module);
}

float Analog(IGUIModule* module, const char* path) {
  Ref<IUserAccessibleParameter> uap;
  Ref<IUAP_Analog> analog;
  if (!module->FindParameter(path, nullptr, &uap) || !GetUapTypedFace(uap.get(), &analog)) {
    ADD_FAILURE() << path << " is no analog parameter";
    // -1000 is only a sentinel; the recorded failure is what fails the test.
    return -1000;
  }
  return analog->GetValue(0);
}

bool OnOff(IGUIModule* module, const char* path) {
  Ref<IUserAccessibleParameter> uap;
  Ref<IUAP_OnOff> onOff;
  if (!module->FindParameter(path, nullptr, &uap) || !GetUapTypedFace(uap.get(), &onOff)) {
    ADD_FAILURE() << path << " is no on/off parameter";
    return false;
  }
  return onOff->GetValue(0);
}

TEST(GraphicEQText, StatementsAcceptedAndRefused) {
  // Appended, not joined with '+': g++ 12 warns falsely about a literal
  // put before a string.
  std::string mixed = "(";
  // Even k takes "0:" and odd k takes "0;", which gives 16 colons and 15 semicolons inside a round
  // group.
  for (int k = 0; k < 31; ++k) mixed += k % 2 ? "0;" : "0:";
  mixed += "ON,OFF)";
  std::string wordForGain = "{x, ";
  // Dropping Zeros' "{" leaves 32 values, with "x" first, so the parse fails on the first gain.
  wordForGain += Zeros().substr(1);
  std::string lastGainBare = Zeros(", ", "");
  // Removing the trailing ", }" leaves the last gain with no separator; " OFF, OFF}" then follows
  // it after a space.
  lastGainBare.resize(lastGainBare.size() - 3);
  lastGainBare += " OFF, OFF}";
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {"31 zeros, OFF, OFF", Zeros(), true},
      {"';' between gains", Zeros(";"), true},
      {"':' between gains", Zeros(":"), true},
      {"mixed separators, round group", mixed, true},
      {"numeric on/off words", Zeros(", ", "1, 0"), true},
      {"text after the group", Zeros() + " whatever", true},
      {"';' between bypass and mute", Zeros(", ", "OFF; OFF"), false},
      {"no separator after the last gain", lastGainBare, false},
      {"30 gains", GainGroup(std::vector<float>(30, 0.0f)), false},
      {"a word for a gain", wordForGain, false},
      {"bypass not on/off", Zeros(", ", "MAYBE, OFF"), false},
      {"mute missing", Zeros(", ", "OFF,"), false},
      {"no group", "0, 0, 0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Made m;
    EXPECT_EQ(Make(c.text, &m), c.ok) << c.text;
    EXPECT_EQ(static_cast<bool>(m.module), c.ok);
    // A refused statement must leave both the module and its setup action empty.
    EXPECT_EQ(static_cast<bool>(m.setupAction), c.ok) << "the setup action comes with the module only";
  }
}

TEST(GraphicEQModule, ZerosMakeOneModuleOfThirtyThreeSets) {
  Made m;
  ASSERT_TRUE(Make(Zeros(), &m));
  char type[8];
  // GetTypeName returns the length, 3, of the first type word "GEQ".
  EXPECT_EQ(m.g()->GetTypeName(type, sizeof type), 3);
  EXPECT_STREQ(type, "GEQ");
  EXPECT_EQ(m.g()->GetGroupingType(), 6);
  // One parameter per set.
  Ref<IEnumXXX<IUserAccessibleParameter>> members;
  ASSERT_TRUE(m.g()->EnumGroupingMembers(&members));
  int32_t count = 0;
  Ref<IUserAccessibleParameter> uap;
  while (members->Next(1, &uap, nullptr) == S_OK) ++count;
  // The 31 bands, the bypass and the mute give 33 sets, one member each.
  EXPECT_EQ(count, 33);

  RecordingQuantizeHelper helper;
  ASSERT_TRUE(m.module->Quantize(&helper));
  ASSERT_EQ(helper.modules.size(), 1u);
  IQuantizedModule* q = helper.modules[0].get();
  EXPECT_STREQ(q->GetName(), "EQ1");
  EXPECT_EQ(q->GetType(), 33);
  int32_t bands = 0;
  EXPECT_TRUE(q->GetBandCount(&bands));
  EXPECT_EQ(bands, 31);
  Ref<IInputTerminal> input;
  Ref<IOutputTerminal> output;
  // The terminals are looked up on the DSP module and found under the design module's names.
  EXPECT_TRUE(FindInputTerminalOf(q, "A1", &input));
  EXPECT_TRUE(FindOutputTerminalOf(q, "B1", &output));
}

TEST(GraphicEQModule, ParameterPaths) {
  Made m;
  ASSERT_TRUE(Make(GainGroup(Ramp(), ", ", "ON, OFF"), &m));
  struct Case {
    const char* path;
    const char* text;  // "" when the path finds nothing
  };
  // Named paths are written with their numeric form, 32 for the bypass and 33 for the mute. Paths
  // 0 and 34, a sub-path and an unknown word find nothing.
  const Case cases[] = {
      {"1", "EQ1>1=-7.5;"},      {"16", "EQ1>16=0.0;"},     {"31", "EQ1>31=7.5;"},
      {"BYPASS", "EQ1>32=O;"},  {"32", "EQ1>32=O;"},      {"MUTE", "EQ1>33=F;"},
      {"33", "EQ1>33=F;"},     {"0", ""},                 {"34", ""},
      {"1>GAIN", ""},            {"LOUD", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ParameterText(m.module.get(), c.path), c.text);
  }
}

TEST(GraphicEQModule, OneLevelChannelPerBand) {
  Made m;
  ASSERT_TRUE(Make(Zeros(), &m));
  struct Case {
    uint32_t channel;
    int32_t count;
    const char* level;
  };
  const Case cases[] = {{0, 31, "1"}, {17, 31, "18"}, {30, 31, "31"}, {31, 0, nullptr}, {1000, 0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    const char* level = nullptr;
    // mute starts as a non-null marker, so seeing null proves the call cleared it.
    const char* mute = "unset";
    EXPECT_EQ(m.g()->GetLevelMuteNames(c.channel, &level, &mute), c.count);
    if (c.count == 0) continue;
    EXPECT_STREQ(level, c.level);
    EXPECT_EQ(mute, nullptr);
  }
}

TEST(GraphicEQModule, LevelsAreTitledWithTheBandLabel) {
  uap_test::UapLists lists;
  Made m;
  ASSERT_TRUE(Make(Zeros(), &m));
  struct Case {
    int32_t channel;
    const char* title;
  };
  // Channel 17 is band 18, titled 1kHz. The title follows each band's label, not its index.
  const Case cases[] = {{17, "0:1kHz"}, {0, "0:20Hz"}, {2, "0:31.5Hz"}, {30, "0:20kHz"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    int32_t count = 0;
    EXPECT_EQ(LevelMuteMessages(m.g(), c.channel, &lists, &count), std::vector<std::string>{c.title});
    EXPECT_EQ(count, 31);
  }
  Ref<IUserAccessibleParameter> level;
  EXPECT_EQ(m.g()->GetLevelMute(31, &level, nullptr), 0);
}

TEST(GraphicEQModule, WrittenBackItReadsTheSame) {
  Made m;
  ASSERT_TRUE(Make(GainGroup(Ramp(), ";", "ON, OFF"), &m));
  SetupTextRecorder writer;
  ASSERT_TRUE(m.g()->WriteParameters(&writer));
  // The opening brace, 33 values and the closing brace make 35 write calls.
  ASSERT_EQ(writer.calls.size(), 35u);
  EXPECT_EQ(writer.calls.front(), "char {");
  EXPECT_EQ(writer.calls.back(), "char }");
  const std::string text = RenderSetupText(writer.calls);
  Made again;
  // The rendered text must parse again and give the same 31 gains, the bypass on and the mute off.
  ASSERT_TRUE(Make(text, &again)) << text;
  for (int k = 1; k <= 31; ++k) {
    const std::string path = std::to_string(k);
    EXPECT_FLOAT_EQ(Analog(again.module.get(), path.c_str()), Analog(m.module.get(), path.c_str())) << path;
  }
  EXPECT_TRUE(OnOff(again.module.get(), "BYPASS"));
  EXPECT_FALSE(OnOff(again.module.get(), "MUTE"));

  // A refused write stops the module's text.
  SetupTextRecorder refusing;
  refusing.failAt = 3;
  EXPECT_FALSE(m.g()->WriteParameters(&refusing));
  // Four calls are recorded and the refused one is the last; nothing is written after it.
  EXPECT_EQ(refusing.calls.size(), 4u);
}

TEST(GraphicEQModule, BulkSetupActions) {
  Made m;
  ASSERT_TRUE(Make(Zeros(), &m));
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {"a full group", GainGroup(Ramp(), ":", "ON, ON"), true},
      {"30 gains", GainGroup(std::vector<float>(30, 1.0f)), false},
      {"';' before the mute", Zeros(", ", "ON; ON"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigTextCursor text(c.text.c_str(), true);
    Ref<IAction> action;
    EXPECT_EQ(m.module->CreateBulkSetupAction(&text, &action), c.ok);
    EXPECT_EQ(static_cast<bool>(action), c.ok);
    if (!action) continue;
    // One action per parameter: 31 gains, the bypass and the mute.
    EXPECT_EQ(static_cast<ActionMacroBase*>(action.get())->GetActions().size(), 33u);
  }
}

TEST(GraphicEQModule, SetupRecordSetsEveryParameter) {
  Made m;
  ASSERT_TRUE(Make(Zeros(), &m));
  GraphicEQ::ParamSet record;
  // record.gain[k] = k / 10, so band 1 reads 0.0 and band 31 reads 3.0.
  for (int k = 0; k < 31; ++k) record.gain[k] = static_cast<float>(k) / 10.0f;
  record.bypass = 1;
  record.mute = 1;
  ASSERT_TRUE(m.g()->ApplySetupRecord(record));
  EXPECT_FLOAT_EQ(Analog(m.module.get(), "1"), 0.0f);
  EXPECT_FLOAT_EQ(Analog(m.module.get(), "31"), 3.0f);
  EXPECT_TRUE(OnOff(m.module.get(), "BYPASS"));
  EXPECT_TRUE(OnOff(m.module.get(), "MUTE"));
}

TEST(GraphicEQModule, FactoryKnowsBothTypeWords) {
  for (const char* word : {"GEQ", "GRAPHIC_EQ"}) {
    SCOPED_TRACE(word);
    FakeModuleSetup setup;
    std::string rest = std::string(word) + " " + Zeros();
    Ref<IAction> action;
    Ref<IGUIModule> module;
    // The generic factory picks the family by the type word, takes "Hall" from the quoted label
    // text and uses module id 7.
    ASSERT_TRUE(CreateGUIModule("EQ", ConfigTextCursor("\"Hall\"", false), 7, ConfigTextCursor(rest.c_str(), true),
                                &setup, nullptr, &action, &module));
    EXPECT_EQ(module->GetModuleId(), 7);
    EXPECT_STREQ(module->GetLabel(), "Hall");
    EXPECT_TRUE(action);
  }
}

}  // namespace
