/*
 * Tests for the SIGGENERATOR design modules, driven through the create callback and the module
 * interfaces. Make turns one statement text into a module named "Gen" and its setup action, and
 * g() reaches the GModule_Base members the interface lacks. Most checks compare a parameter's
 * message text from ParameterText, which is empty when a path finds nothing, so names, values and
 * renamings all show in one string. The noise tests change the type parameter after creation and
 * then read again, because the noise gain and mute names, level/mute rows and written text all
 * follow the current type.
 */
#include "modules/processing/siggen/gmodule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "control/action_interfaces.h"
#include "control/action_macro.h"
#include "control/action_uap.h"
#include "control/message_list.h"
#include "dspbuild/module_setup_test_double.h"
#include "dspbuild/optimizer_test_doubles.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "modules/processing/family_test_support.h"
#include "modules/processing/siggen/siggen.h"
#include "params/uap_accessors.h"

namespace {

using SignalGenerator::GModule_Base;
using SignalGenerator::ParamSet;

// Holds what one CreateModule call hands back; both stay null when creation is refused, as the
// refusal test checks.
struct Made {
  Ref<IGUIModule> module;
  Ref<IAction> setupAction;
  // The module is held as IGUIModule, so it is cast first to GUIModule and then down to
  // GModule_Base; this is only valid for a module CreateModule made, which is why every caller
  // asserts Make succeeded first.
  GModule_Base* g() const { return static_cast<GModule_Base*>(static_cast<GUIModule*>(module.get())); }
};

// A fresh FakeModuleSetup per call keeps modules apart; it lives only for the call. The cursor
// reads text.c_str(), which stays valid because text is held by reference for the whole call.
bool Make(const std::string& text, Made* out) {
  FakeModuleSetup setup;
  ConfigTextCursor cursor(text.c_str(), true);
  return SignalGenerator::CreateModule("Gen", "", 1, &cursor, &setup, &out->setupAction, &out->module);
}

// Calls the parser with no module, so parsing can be checked apart from creation and the record's
// fields read directly.
bool Parse(const char* text, ParamSet* out) {
  ConfigTextCursor cursor(text, true);
  return SignalGenerator::ParseSetupText(cursor, out);
}

// Each case parses one text and compares every record field. The kind may be a word in any case or
// a digit one above the type: "1" gives 0, "2" gives 1, "4" gives 3. Units in brackets or
// parentheses, ';' or '/' as separators and trailing words are all accepted. The speed takes
// "Fast", "1", "Slow" or "S"; "S" gives fast 0. Fields a kind does not read stay 1000 Hz, -6 dB
// and 0.
TEST(SignalGeneratorText, ValuesOfEachKind) {
  struct Case {
    const char* text;
    int32_t type;
    float frequency, sineGain;
    uint8_t sineMute;
    float noiseGain;
    uint8_t noiseMute;
    float sweepGain;
    uint8_t fast, repeat, trigger;
  };
  // Fields a kind does not read keep the record's starting values.
  const Case cases[] = {
      {"{SinWave}:{440,-12,OFF}", 0, 440.0f, -12.0f, 0, -6.0f, 0, -6.0f, 0, 0, 0},
      {"{Sin}:{440,-12,OFF}", 0, 440.0f, -12.0f, 0, -6.0f, 0, -6.0f, 0, 0, 0},
      {"{SinWave}:{440[Hz];-12[dB];ON}", 0, 440.0f, -12.0f, 1, -6.0f, 0, -6.0f, 0, 0, 0},
      {"{1} / (25000, 3, On) trailing words", 0, 25000.0f, 3.0f, 1, -6.0f, 0, -6.0f, 0, 0, 0},
      {"{WhiteNoise}:{-20,OFF}", 1, 1000.0f, -6.0f, 0, -20.0f, 0, -6.0f, 0, 0, 0},
      {"{2}:{-20.5 (dB), ON}", 1, 1000.0f, -6.0f, 0, -20.5f, 1, -6.0f, 0, 0, 0},
      {"{PINK}:{-3,ON}", 2, 1000.0f, -6.0f, 0, -3.0f, 1, -6.0f, 0, 0, 0},
      {"{Sweep}:{-10,Fast,OFF,ON}", 3, 1000.0f, -6.0f, 0, -6.0f, 0, -10.0f, 1, 0, 1},
      {"{Sweep}:{-10,1,OFF,ON}", 3, 1000.0f, -6.0f, 0, -6.0f, 0, -10.0f, 1, 0, 1},
      {"{SWEEP}:{-10,Slow,ON,OFF}", 3, 1000.0f, -6.0f, 0, -6.0f, 0, -10.0f, 0, 1, 0},
      {"{4}:{0,S,ON,ON}", 3, 1000.0f, -6.0f, 0, -6.0f, 0, 0.0f, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParamSet r;
    // ASSERT stops the whole test at the first refused text; SCOPED_TRACE names that text in the
    // failure.
    ASSERT_TRUE(Parse(c.text, &r));
    EXPECT_EQ(r.type, c.type);
    EXPECT_EQ(r.frequency, c.frequency);
    EXPECT_EQ(r.sineGain, c.sineGain);
    EXPECT_EQ(r.sineMute, c.sineMute);
    EXPECT_EQ(r.noiseGain, c.noiseGain);
    EXPECT_EQ(r.noiseMute, c.noiseMute);
    EXPECT_EQ(r.sweepGain, c.sweepGain);
    // None of the eleven texts reaches the sweep's mute, so it stays at its starting 0 in every
    // case.
    EXPECT_EQ(r.sweepMute, 0) << "no text sets the sweep's mute";
    EXPECT_EQ(r.fast, c.fast);
    EXPECT_EQ(r.repeat, c.repeat);
    EXPECT_EQ(r.trigger, c.trigger);
  }
}

// Refusals from the parser and from module creation both show as false here, whichever rejects the
// text first.
TEST(SignalGeneratorText, StatementsAcceptedAndRefused) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"sine", "{SinWave}:{1000[Hz],-6[dB],OFF}", true},
      {"pink noise", "{PinkNoise}:{-20,ON}", true},
      {"sweep", "{Sweep}:{-10,Slow,ON,OFF}", true},
      {"no separator after a number", "{SinWave}:{440 12,OFF}", false},
      {"an unknown kind word", "{Square}:{440,-12,OFF}", false},
      {"no kind word", "{}:{440,-12,OFF}", false},
      {"no separator between the groups", "{SinWave}{440,-12,OFF}", false},
      {"no value group", "{SinWave}:", false},
      {"the mute missing", "{SinWave}:{440,-12}", false},
      {"a mute word that is no switch", "{WhiteNoise}:{-20,MAYBE}", false},
      {"a number missing", "{WhiteNoise}:{,OFF}", false},
      {"a speed word that is neither", "{Sweep}:{-10,Medium,OFF,ON}", false},
      {"the trigger missing", "{Sweep}:{-10,Fast,OFF}", false},
      {"no text at all", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Made m;
    EXPECT_EQ(Make(c.text, &m), c.ok);
    // On refusal neither the module nor its setup action is handed out, so a caller never gets one
    // without the other.
    EXPECT_EQ(static_cast<bool>(m.module), c.ok);
    EXPECT_EQ(static_cast<bool>(m.setupAction), c.ok) << "the setup action comes with the module only";
  }
  Ref<IGUIModule> module;
  // With no cursor, setup or action slot CreateModule returns false rather than making a module.
  EXPECT_FALSE(SignalGenerator::CreateModule("Gen", "", 1, nullptr, nullptr, nullptr, &module));
}

// The grouping numbers are compared as they stand. The found paths include aliases such as
// "SinWave>Frequency" and "1>LEVEL", which read as the numbered parameter; for a white noise "3>1"
// reads "Gen>2>1". The missing paths belong to other kinds or lie beyond a table and must read
// empty.
TEST(SignalGeneratorModule, EachKindMakesItsClassAndParameters) {
  struct Case {
    const char* text;
    int32_t grouping;
    std::vector<std::pair<const char*, const char*>> found;
    std::vector<const char*> missing;
  };
  const Case cases[] = {
      {"{SinWave}:{440,-12,OFF}",
       8,
       {{"1", "Gen>1=1;"}, {"1>1", "Gen>1>1=440.0;"}, {"1>2", "Gen>1>2=-12.0;"}, {"1>3", "Gen>1>3=F;"},
        {"SinWave>Frequency", "Gen>1>1=440.0;"}, {"1>LEVEL", "Gen>1>2=-12.0;"}},
       {"2>1", "4>1", "1>4", "1>0"}},
      {"{WhiteNoise}:{-20,OFF}",
       9,
       {{"1", "Gen>1=2;"}, {"2>1", "Gen>2>1=-20.0;"}, {"3>1", "Gen>2>1=-20.0;"}, {"2>2", "Gen>2>2=F;"},
        {"PinkNoise>Mute", "Gen>2>2=F;"}},
       {"1>1", "4>1", "2>3"}},
      {"{Sweep}:{-10,Fast,OFF,ON}",
       10,
       {{"1", "Gen>1=4;"}, {"4>1", "Gen>4>1=-10.0;"}, {"4>2", "Gen>4>2=F;"}, {"4>3", "Gen>4>3=F;"},
        {"4>4", "Gen>4>4=O;"}, {"Sweep>TRIGGER", "Gen>4>4=O;"}},
       {"1>1", "2>1", "4>5", "4>MUTE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Made m;
    ASSERT_TRUE(Make(c.text, &m));
    EXPECT_EQ(m.g()->GetGroupingType(), c.grouping);
    for (const auto& [path, text] : c.found) EXPECT_EQ(ParameterText(m.module.get(), path), text) << path;
    for (const char* path : c.missing) EXPECT_EQ(ParameterText(m.module.get(), path), "") << path;
    Ref<IEnumOutputTerminal> outputs;
    ASSERT_TRUE(m.module->EnumOutputTerminals(&outputs));
    // Each kind has exactly one output, reported with the module's name in front of "B1".
    EXPECT_EQ(optimizer_doubles::Names(outputs.get()), std::vector<std::string>{"Gen.B1"});
  }

  // The kind decides the class once.
  Made sine, noise, sweep;
  ASSERT_TRUE(Make("{SinWave}:{440,-12,OFF}", &sine));
  ASSERT_TRUE(Make("{PinkNoise}:{-20,OFF}", &noise));
  ASSERT_TRUE(Make("{Sweep}:{-10,Fast,OFF,ON}", &sweep));
  // Each kind text makes its own subclass; the dynamic_cast finds it through the GModule_Base
  // pointer.
  EXPECT_NE(dynamic_cast<SignalGenerator::GModule_Sin*>(sine.g()), nullptr);
  EXPECT_NE(dynamic_cast<SignalGenerator::GModule_Noise*>(noise.g()), nullptr);
  EXPECT_NE(dynamic_cast<SignalGenerator::GModule_Sweep*>(sweep.g()), nullptr);
  // A pink noise's type message reads 3, the same digit the written text uses for pink.
  EXPECT_EQ(ParameterText(noise.module.get(), "1"), "Gen>1=3;");
}

// The returned length leaves out the terminator: "SIGGENERATOR" has 12 characters, so size 12
// gives -1 and size 13 returns 12.
TEST(SignalGeneratorModule, TypeNameNeedsRoomForItsTerminator) {
  Made m;
  ASSERT_TRUE(Make("{SinWave}:{440,-12,OFF}", &m));
  char buffer[13];
  EXPECT_EQ(m.g()->GetTypeName(buffer, 12), -1);
  EXPECT_EQ(m.g()->GetTypeName(buffer, 13), 12);
  EXPECT_STREQ(buffer, "SIGGENERATOR");
}

// A white noise module first, then the type switched; the gain and mute found under either group's
// path always rename together.
TEST(SignalGeneratorNoise, GainAndMuteNamesFollowTheType) {
  Made m;
  ASSERT_TRUE(Make("{WhiteNoise}:{-20,OFF}", &m));
  Ref<IUserAccessibleParameter> white, pink, type;
  ASSERT_TRUE(m.module->FindParameter("2>1", nullptr, &white));
  ASSERT_TRUE(m.module->FindParameter("3>1", nullptr, &pink));
  // "2>1" and "3>1" reach one object, so a value set through one path shows under the other.
  EXPECT_EQ(white.get(), pink.get()) << "both groups name the same gain";
  ASSERT_TRUE(m.module->FindParameter("1", nullptr, &type));
  Ref<ICustomParamParser> parser;
  // The type's parser is the table's kCppSigGenType entry.
  ASSERT_TRUE(m.module->FindParameter("1", &parser, &type));
  EXPECT_EQ(parser.get(), CustomParamParserTable[kCppSigGenType]);

  EXPECT_EQ(ParameterText(m.module.get(), "2>1"), "Gen>2>1=-20.0;");
  EXPECT_EQ(ParameterText(m.module.get(), "2>2"), "Gen>2>2=F;");
  // After switching to pink, both "2>1" and "3>2" read with "Gen>3>", whatever path found them.
  ASSERT_TRUE(SetUapList(type.get(), SignalGenerator::kTypePinkNoise, 0, false));
  EXPECT_EQ(ParameterText(m.module.get(), "2>1"), "Gen>3>1=-20.0;");
  EXPECT_EQ(ParameterText(m.module.get(), "3>2"), "Gen>3>2=F;");
  ASSERT_TRUE(SetUapList(type.get(), SignalGenerator::kTypeWhiteNoise, 0, false));
  EXPECT_EQ(ParameterText(m.module.get(), "3>1"), "Gen>2>1=-20.0;");
  // The type keeps to the two noises.
  ASSERT_TRUE(SetUapList(type.get(), SignalGenerator::kTypeSweep, 0, false));
  EXPECT_EQ(ParameterText(m.module.get(), "1"), "Gen>1=3;");
}

// A resolver over a two-entry name: index 0 is "Gen2", index 1 the quoted "Noise". The buffer is
// filled with 'x' first so a missing terminator would fail EXPECT_STREQ.
TEST(SignalGeneratorNoise, ResolverRefusesABufferTooSmall) {
  Ref<IName2> moduleName;
  const Name::SourceEntry entries[] = {{"Gen2", true}, {"\"Noise\"", true}};
  ASSERT_TRUE(CreateConditionalName(entries, entries + 2, &moduleName));
  Made m;
  ASSERT_TRUE(Make("{PinkNoise}:{-20,OFF}", &m));
  Ref<IUserAccessibleParameter> found;
  Ref<IUAP_List> type;
  ASSERT_TRUE(m.module->FindParameter("1", nullptr, &found));
  ASSERT_TRUE(GetUapTypedFace(found.get(), &type));
  Ref<IName2> resolver;
  ASSERT_TRUE(SignalGenerator::CreateUapNameResolver2(moduleName.get(), type.get(), ">1", &resolver));

  // "Gen2>3>1" needs 9 characters with its terminator.
  struct Case {
    int32_t size;
    int32_t length;
    const char* text;
  };
  // "Gen2>3>1" is 8 characters: size 9 fits it with its NUL, size 8 gives -1, a larger buffer
  // changes nothing.
  const Case cases[] = {{9, 8, "Gen2>3>1"}, {8, -1, nullptr}, {32, 8, "Gen2>3>1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(resolver->GetName(0, buffer, c.size), c.length);
    if (c.text) {
      EXPECT_STREQ(buffer, c.text);
    }
  }
  char buffer[32];
  // The quoted name is 7 characters plus ">3>1", 11 in all; each index is resolved on its own.
  EXPECT_EQ(resolver->GetName(1, buffer, sizeof buffer), 11);
  EXPECT_STREQ(buffer, "\"Noise\">3>1");
  // Flags come straight from the module's name for the same index.
  EXPECT_EQ(resolver->GetFlag(1), moduleName->GetFlag(1));
}

// The count is the class's number of rows whatever the channel; a channel past the end returns 0
// and leaves both outputs untouched. The sine has three rows: row 0 names nothing and row 2 only
// the frequency. The noise and sweep have two, row 0 being the type; the sweep's row 0 has the
// fast switch "4>2" as its mute.
TEST(SignalGeneratorModule, LevelMuteChannelsOfEachKind) {
  struct Case {
    const char* text;
    uint32_t channel;
    int32_t count;
    const char* level;
    const char* mute;
  };
  const Case cases[] = {
      {"{SinWave}:{440,-12,OFF}", 0, 3, nullptr, nullptr},
      {"{SinWave}:{440,-12,OFF}", 1, 3, "1>2", "1>3"},
      {"{SinWave}:{440,-12,OFF}", 2, 3, "1>1", nullptr},
      {"{SinWave}:{440,-12,OFF}", 3, 0, nullptr, nullptr},
      {"{WhiteNoise}:{-20,OFF}", 0, 2, "1", nullptr},
      {"{WhiteNoise}:{-20,OFF}", 1, 2, "2>1", "2>2"},
      {"{PinkNoise}:{-20,OFF}", 1, 2, "3>1", "3>2"},
      {"{PinkNoise}:{-20,OFF}", 2, 0, nullptr, nullptr},
      {"{Sweep}:{-10,Fast,OFF,ON}", 0, 2, "1", "4>2"},
      {"{Sweep}:{-10,Fast,OFF,ON}", 1, 2, "4>1", "4>4"},
      {"{Sweep}:{-10,Fast,OFF,ON}", 5, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " channel " + std::to_string(c.channel));
    Made m;
    ASSERT_TRUE(Make(c.text, &m));
    const char* level = "untouched";
    const char* mute = "untouched";
    EXPECT_EQ(m.g()->GetLevelMuteNames(c.channel, &level, &mute), c.count);
    if (c.count == 0) {
      EXPECT_STREQ(level, "untouched");
      EXPECT_STREQ(mute, "untouched");
      continue;
    }
    // Null is printed as "(none)" so a missing or extra name shows in the failure message rather
    // than crashing the comparison.
    EXPECT_EQ(level ? std::string(level) : "(none)", c.level ? c.level : "(none)");
    EXPECT_EQ(mute ? std::string(mute) : "(none)", c.mute ? c.mute : "(none)");
  }

  // The noise's rows follow the type.
  Made noise;
  ASSERT_TRUE(Make("{WhiteNoise}:{-20,OFF}", &noise));
  Ref<IUserAccessibleParameter> type;
  ASSERT_TRUE(noise.module->FindParameter("1", nullptr, &type));
  ASSERT_TRUE(SetUapList(type.get(), SignalGenerator::kTypePinkNoise, 0, false));
  const char* level = nullptr;
  const char* mute = nullptr;
  EXPECT_EQ(noise.g()->GetLevelMuteNames(1, &level, &mute), 2);
  EXPECT_STREQ(level, "3>1");
  EXPECT_STREQ(mute, "3>2");
}

// Each handed-out parameter is a different object from the one FindParameter gives for the row's
// path; level kinds follow the row, analog or list, and every mute is on/off, the sweep's fast
// switch included.
TEST(SignalGeneratorModule, LevelMuteParametersAreWrappedAsTheRowSays) {
  struct Case {
    const char* text;
    int32_t channel;
    const char* levelPath;  // null: no level handed out
    int32_t levelKind;
    const char* mutePath;   // null: no mute handed out
  };
  const Case cases[] = {
      {"{SinWave}:{440,-12,OFF}", 0, nullptr, 0, nullptr},
      {"{SinWave}:{440,-12,OFF}", 1, "1>2", kUapKindAnalog, "1>3"},
      {"{SinWave}:{440,-12,OFF}", 2, "1>1", kUapKindAnalog, nullptr},
      {"{WhiteNoise}:{-20,OFF}", 0, "1", kUapKindList, nullptr},
      {"{WhiteNoise}:{-20,OFF}", 1, "2>1", kUapKindAnalog, "2>2"},
      {"{Sweep}:{-10,Fast,OFF,ON}", 0, "1", kUapKindList, "4>2"},
      {"{Sweep}:{-10,Fast,OFF,ON}", 1, "4>1", kUapKindAnalog, "4>4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " channel " + std::to_string(c.channel));
    Made m;
    ASSERT_TRUE(Make(c.text, &m));
    Ref<IUserAccessibleParameter> level, mute;
    // Sine channel 0 still returns a positive count though it hands out no parameter.
    EXPECT_GT(m.g()->GetLevelMute(c.channel, &level, &mute), 0);
    ASSERT_EQ(static_cast<bool>(level), c.levelPath != nullptr);
    ASSERT_EQ(static_cast<bool>(mute), c.mutePath != nullptr);
    if (c.levelPath) {
      Ref<IUserAccessibleParameter> plain;
      ASSERT_TRUE(m.module->FindParameter(c.levelPath, nullptr, &plain));
      EXPECT_NE(level.get(), plain.get()) << "wrapped";
      EXPECT_EQ(level->GetKind(), c.levelKind);
    }
    if (c.mutePath) {
      Ref<IUserAccessibleParameter> plain;
      ASSERT_TRUE(m.module->FindParameter(c.mutePath, nullptr, &plain));
      EXPECT_NE(mute.get(), plain.get()) << "wrapped";
      EXPECT_EQ(mute->GetKind(), kUapKindOnOff);
    }
  }
  Made m;
  ASSERT_TRUE(Make("{SinWave}:{440,-12,OFF}", &m));
  Ref<IUserAccessibleParameter> level, mute;
  // Channel 3, past the sine's three rows, and a negative channel both give 0.
  EXPECT_EQ(m.g()->GetLevelMute(3, &level, &mute), 0);
  EXPECT_EQ(m.g()->GetLevelMute(-1, &level, &mute), 0);
}

// A module takes only the kinds of its own class: the noise takes both white and pink, the sine
// and sweep only themselves. The action count is the type plus each group's entries: noise 1+2+2 =
// 5, sine 1+3 = 4, sweep 1+4 = 5. A sweep text without its trigger is refused with no action.
TEST(SignalGeneratorModule, BulkSetupTakesTheClassesOwnKinds) {
  struct Case {
    const char* module;
    const char* text;
    bool ok;
    size_t actions;
  };
  const Case cases[] = {
      // The type, then each group's entries; the noise table has two groups.
      {"{WhiteNoise}:{-20,OFF}", "{PinkNoise}:{-20,OFF}", true, 5},
      {"{WhiteNoise}:{-20,OFF}", "{WhiteNoise}:{-10,ON}", true, 5},
      {"{PinkNoise}:{-20,OFF}", "{SinWave}:{440,-12,OFF}", false, 0},
      {"{SinWave}:{440,-12,OFF}", "{PinkNoise}:{-20,OFF}", false, 0},
      {"{SinWave}:{440,-12,OFF}", "{SinWave}:{880,-3,ON}", true, 4},
      {"{Sweep}:{-10,Fast,OFF,ON}", "{SinWave}:{440,-12,OFF}", false, 0},
      {"{Sweep}:{-10,Fast,OFF,ON}", "{Sweep}:{-20,Slow,ON,OFF}", true, 5},
      {"{Sweep}:{-10,Fast,OFF,ON}", "{Sweep}:{-20,Slow,ON}", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.module) + " <- " + c.text);
    Made m;
    ASSERT_TRUE(Make(c.module, &m));
    ConfigTextCursor text(c.text, true);
    Ref<IAction> action;
    EXPECT_EQ(m.module->CreateBulkSetupAction(&text, &action), c.ok);
    EXPECT_EQ(static_cast<bool>(action), c.ok);
    if (c.ok) {
      // The cast reads the macro's action list, which is how the count is taken.
      EXPECT_EQ(static_cast<ActionMacroBase*>(action.get())->GetActions().size(), c.actions);
    }
  }

  // A pink text for a white module sets the type to pink.
  Made m;
  ASSERT_TRUE(Make("{WhiteNoise}:{-20,OFF}", &m));
  ConfigTextCursor text("{PinkNoise}:{-20,OFF}", true);
  Ref<IAction> action;
  ASSERT_TRUE(m.module->CreateBulkSetupAction(&text, &action));
  Ref<IUserAccessibleParameter> type;
  ASSERT_TRUE(m.module->FindParameter("1", nullptr, &type));
  const auto& actions = static_cast<ActionMacroBase*>(action.get())->GetActions();
  auto* typeAction = dynamic_cast<ActionListSet*>(actions[0].get());
  ASSERT_NE(typeAction, nullptr);
  EXPECT_EQ(static_cast<IUserAccessibleParameter*>(typeAction->GetTarget()), type.get());
  EXPECT_EQ(typeAction->GetItem(), SignalGenerator::kTypePinkNoise);
}

// Applying a pink record to a white module sets the type to 3 and the values, and the renaming
// moves "2>1" and "2>2" into the "3>" group.
TEST(SignalGeneratorModule, ApplyingARecordSetsEveryParameter) {
  Made m;
  ASSERT_TRUE(Make("{WhiteNoise}:{-20,OFF}", &m));
  ParamSet record;
  ASSERT_TRUE(Parse("{PinkNoise}:{-35,ON}", &record));
  ASSERT_TRUE(m.g()->ApplySetupRecord(record));
  EXPECT_EQ(ParameterText(m.module.get(), "1"), "Gen>1=3;");
  EXPECT_EQ(ParameterText(m.module.get(), "2>1"), "Gen>3>1=-35.0;");
  EXPECT_EQ(ParameterText(m.module.get(), "2>2"), "Gen>3>2=O;");
}

// Written text uses the kind digit, one decimal place and the letters F, O and S. Making a module
// from that text must give the same message on every listed path, including those of other kinds
// that read empty in both.
TEST(SignalGeneratorModule, WrittenBackItReadsTheSame) {
  struct Case {
    const char* text;
    const char* written;
  };
  const Case cases[] = {
      {"{SinWave}:{440,-12,OFF}", "{1}:{440.0,-12.0,F}"},
      {"{WhiteNoise}:{-20,OFF}", "{2}:{-20.0,F}"},
      {"{PinkNoise}:{-20,ON}", "{3}:{-20.0,O}"},
      {"{Sweep}:{-10,Slow,ON,OFF}", "{4}:{-10.0,S,O,F}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Made m;
    ASSERT_TRUE(Make(c.text, &m));
    SetupTextRecorder writer;
    ASSERT_TRUE(m.g()->WriteParameters(&writer));
    const std::string text = RenderSetupText(writer.calls);
    EXPECT_EQ(text, c.written);
    Made again;
    ASSERT_TRUE(Make(text, &again)) << text;
    for (const char* path : {"1", "1>1", "1>2", "1>3", "2>1", "2>2", "4>1", "4>2", "4>3", "4>4"}) {
      EXPECT_EQ(ParameterText(again.module.get(), path), ParameterText(m.module.get(), path)) << path;
    }
  }

  // A noise module switched to pink writes the pink group.
  Made noise;
  ASSERT_TRUE(Make("{WhiteNoise}:{-20,OFF}", &noise));
  Ref<IUserAccessibleParameter> type;
  ASSERT_TRUE(noise.module->FindParameter("1", nullptr, &type));
  ASSERT_TRUE(SetUapList(type.get(), SignalGenerator::kTypePinkNoise, 0, false));
  SetupTextRecorder writer;
  ASSERT_TRUE(noise.g()->WriteParameters(&writer));
  EXPECT_EQ(RenderSetupText(writer.calls), "{3}:{-20.0,F}");

  // With the recorder set to fail at 3, WriteParameters returns false and four calls are recorded
  // in all.
  SetupTextRecorder refusing;
  refusing.failAt = 3;
  EXPECT_FALSE(noise.g()->WriteParameters(&refusing));
  EXPECT_EQ(refusing.calls.size(), 4u);
}

// Quantizing makes exactly one DSP module named "Gen"; its type number is compared as given, and
// white and pink share one.
TEST(SignalGeneratorModule, QuantizesIntoOneDspModuleOfItsKind) {
  struct Case {
    const char* text;
    int32_t type;
  };
  const Case cases[] = {
      {"{SinWave}:{440,-12,OFF}", 36},
      {"{WhiteNoise}:{-20,OFF}", 37},
      {"{PinkNoise}:{-20,OFF}", 37},
      {"{Sweep}:{-10,Fast,OFF,ON}", 38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Made m;
    ASSERT_TRUE(Make(c.text, &m));
    RecordingQuantizeHelper helper;
    ASSERT_TRUE(m.module->Quantize(&helper));
    ASSERT_EQ(helper.modules.size(), 1u);
    IQuantizedModule* q = helper.modules[0].get();
    EXPECT_EQ(q->GetType(), c.type);
    EXPECT_STREQ(q->GetName(), "Gen");
    Ref<IEnumOutputTerminal> outputs;
    ASSERT_TRUE(q->EnumOutputTerminals(&outputs));
    // The one output moves to the DSP module; the generator has no inputs.
    EXPECT_EQ(optimizer_doubles::Names(outputs.get()).size(), 1u) << "B1 moves to the DSP module";
    Ref<IEnumInputTerminal> inputs;
    ASSERT_TRUE(q->EnumInputTerminals(&inputs));
    EXPECT_TRUE(optimizer_doubles::Names(inputs.get()).empty());
  }
}

// Two calls share one list of four names in type order. After ReleaseTypeNameList the next call
// makes a new list, while first and second keep the old one alive through their Refs, which is why
// third can be compared with first.
TEST(SignalGeneratorTypeNames, SharedUntilReleased) {
  Ref<IMessageList> first, second;
  ASSERT_TRUE(SignalGenerator::GetTypeNameList(&first));
  ASSERT_TRUE(SignalGenerator::GetTypeNameList(&second));
  EXPECT_EQ(first.get(), second.get());
  ASSERT_EQ(first->Count(), 4);
  const char* expected[] = {"Sine", "White noise", "Pink noise", "Sweep"};
  for (int32_t i = 0; i < 4; ++i) {
    const char* text = nullptr;
    ASSERT_TRUE(first->Get(i, &text));
    EXPECT_STREQ(text, expected[i]);
  }
  SignalGenerator::ReleaseTypeNameList();
  Ref<IMessageList> third;
  ASSERT_TRUE(SignalGenerator::GetTypeNameList(&third));
  EXPECT_NE(third.get(), first.get()) << "made anew after the release";
  EXPECT_EQ(third->Count(), 4);
}

}  // namespace
