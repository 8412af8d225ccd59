/*
 * Exercises the crossover's GUI-side module for two, three and four outputs: which statement texts
 * it accepts, how bands land in parameter sets with the high band in set 0, parameter paths, level
 * and mute channels, writing its text back, bulk setup actions, setup records, quantizing into
 * band modules and creation through the module factory. Make builds each module from text, and
 * Made reaches both the module and the record its setup action keeps. Every test starts from a
 * successful Make before asking anything else.
 */
#include "modules/processing/crossover/gmodule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/last_lookup_error.h"
#include "control/action_macro.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/module_factory.h"
#include "dspbuild/module_setup_test_double.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "modules/processing/crossover/crossover.h"
#include "modules/processing/crossover/param_and_meter.h"
#include "modules/processing/family_test_support.h"
#include "modules/processing/level_mute_test_support.h"
#include "params/uap_test_doubles.h"

namespace {

// Statement texts list the bands low band first, one group each, joined by ':'. An outer band
// gives type, frequency, gain, polarity and mute; a middle band gives its high-pass type and
// frequency, then its low-pass type and frequency, then the same three. In kTwoWay the second
// group is the high band, which ends up in set 0 with -3 dB and polarity 1.
const char* const kTwoWay = "{Lin24, 500, 0, OFF, OFF}: {Lin24, 500, -3, ON, OFF}";
const char* const kThreeWay = "{Lin24, 300, -1, OFF, OFF}: {But12, 300, Bes18, 3000, -2, OFF, ON}: {Lin48, 3000, -3, ON, OFF}";
const char* const kFourWay =
    "{Lin24, 100, 0, OFF, OFF}: {Lin24, 100, Lin24, 1000, 0, OFF, OFF}: {Lin24, 1000, Lin24, 8000, 0, OFF, OFF}:"
    " {Lin24, 8000, 0, OFF, OFF}";

// Valid only after a successful Make: g() and Record() downcast without checking, and Record()
// needs the setup action to be the crossover's bulk setup action.
struct Made {
  Ref<IGUIModule> module;
  Ref<IAction> setupAction;
  Crossover::GModule* g() const { return static_cast<Crossover::GModule*>(module.get()); }
  // The record the setup action keeps.
  const Crossover::ParamSet& Record() const {
    return static_cast<BulkSetupActionTempl<Crossover::GModule, Crossover::ParamSet>*>(setupAction.get())
        ->GetRecord();
  }
};

// A band record's fields in order, for comparing records.
std::string BandText(const Crossover::BandRecord& b) {
  char text[128];
  // Printing every field into one line makes a failed comparison show all of them at once; gain
  // and frequencies print with one decimal, so 500 reads "500.0".
  std::snprintf(text, sizeof text, "kind %d hpf %d %.1f gain %.1f polarity %u mute %u lpf %d %.1f",
                static_cast<int>(b.kind), static_cast<int>(b.hpfType), b.hpfFreq, b.gain, b.polarity, b.mute,
                static_cast<int>(b.lpfType), b.lpfFreq);
  return text;
}

// "B" and the number, appended: g++ 12 warns falsely about a literal put
// before a string.
std::string OutputName(int32_t number) {
  std::string name = "B";
  name += std::to_string(number);
  return name;
}

// Any outputs value other than 2 or 3 picks the four-output creator. The name, "X" unless given,
// prefixes the parameter texts ("X>2>3=...") and the band modules' names ("X%1").
bool Make(int32_t outputs, const char* text, Made* out, const char* name = "X") {
  FakeModuleSetup setup;
  setup.highQ = true;
  ConfigTextCursor cursor(text, true);
  auto create = outputs == 2 ? Crossover::CreateModule2 : outputs == 3 ? Crossover::CreateModule3
                                                                        : Crossover::CreateModule4;
  return create(name, "", 5, &cursor, &setup, &out->setupAction, &out->module);
}

// Each case checks that the creator's answer, the module and the setup action all agree: either
// all three are there or none is. Groups may use any bracket kind, may drop commas, may carry
// asides in parentheses after values and may be followed by more text. Unknown type words, missing
// or non ON/OFF fields, a missing ':' between groups, a middle band without its low-pass edge and
// fewer groups than outputs are refused.
TEST(CrossoverText, StatementsAcceptedAndRefused) {
  struct Case {
    const char* name;
    int32_t outputs;
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"two-way", 2, kTwoWay, true},
      {"three-way", 3, kThreeWay, true},
      {"four-way", 4, kFourWay, true},
      {"no separators inside, round groups", 2, "(Lin24 500 0 OFF OFF);[But6 500 -3 ON OFF]", true},
      {"asides after values", 2, "{LIN24 (x), 500 (Hz), 0 (dB), OFF, OFF}: {Lin24, 500, -3, ON, OFF}", true},
      {"text after the last group", 2, "{Lin24, 500, 0, OFF, OFF}: {Lin24, 500, -3, ON, OFF} more", true},
      {"unknown type word", 2, "{Lin25, 500, 0, OFF, OFF}: {Lin24, 500, -3, ON, OFF}", false},
      {"missing frequency", 2, "{Lin24, 0, OFF, OFF}: {Lin24, 500, -3, ON, OFF}", false},
      {"polarity not on/off", 2, "{Lin24, 500, 0, INV, OFF}: {Lin24, 500, -3, ON, OFF}", false},
      {"mute missing", 2, "{Lin24, 500, 0, OFF}: {Lin24, 500, -3, ON, OFF}", false},
      {"no separator between groups", 2, "{Lin24, 500, 0, OFF, OFF} {Lin24, 500, -3, ON, OFF}", false},
      {"a middle band without its low-pass edge", 3, "{Lin24, 300, 0, OFF, OFF}: {Lin24, 300, 0, OFF, OFF}: "
                                                    "{Lin24, 3000, 0, OFF, OFF}", false},
      {"two groups for three outputs", 3, kTwoWay, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Made m;
    EXPECT_EQ(Make(c.outputs, c.text, &m), c.ok);
    EXPECT_EQ(static_cast<bool>(m.module), c.ok);
    EXPECT_EQ(static_cast<bool>(m.setupAction), c.ok) << "the setup action comes with the module only";
  }
}

TEST(CrossoverModule, TwoWayBandsAreKeptHighBandFirst) {
  Made m;
  ASSERT_TRUE(Make(2, kTwoWay, &m));
  char type[16];
  // GetTypeName answers the name's length, 10 for "CROSSOVER2".
  EXPECT_EQ(m.g()->GetTypeName(type, sizeof type), 10);
  EXPECT_STREQ(type, "CROSSOVER2");
  // The grouping type packs the output count above a fixed 13: (2 << 16) + 13 = 131085.
  EXPECT_EQ(m.g()->GetGroupingType(), (2 << 16) + 13);

  // Set 1 the low band: Lin24 (12) low-pass at 500 Hz, the unused high-pass
  // edge type 0 at 20 Hz; set 0 the high band, -3 dB, inverted.
  EXPECT_EQ(BandText(m.Record().band[0]), "kind 0 hpf 12 500.0 gain -3.0 polarity 1 mute 0 lpf 0 20.0");
  EXPECT_EQ(BandText(m.Record().band[1]), "kind 2 hpf 0 20.0 gain 0.0 polarity 0 mute 0 lpf 12 500.0");
  // Paths name a band by word in any letter case or by number. Number 1 is the low band in set 1
  // and 2 the high band in set 0, so the number runs opposite to the set order; the answer gives
  // band number, then field number.
  EXPECT_EQ(ParameterText(m.module.get(), "LOW>LPF_TYPE"), "X>1>1=Lin24;");
  EXPECT_EQ(ParameterText(m.module.get(), "1>LPF_FREQ"), "X>1>2=500.0;");
  EXPECT_EQ(ParameterText(m.module.get(), "HIGH>HPF_TYPE"), "X>2>1=Lin24;");
  EXPECT_EQ(ParameterText(m.module.get(), "2>GAIN"), "X>2>3=-3.0;");
  EXPECT_EQ(ParameterText(m.module.get(), "High>Polarity"), "X>2>4=O;");

  // Output "B1" carries the high band.
  RecordingQuantizeHelper helper;
  // Quantizing gives one band module per set, in set order, named "X%" plus the set plus one.
  ASSERT_TRUE(m.module->Quantize(&helper));
  ASSERT_EQ(helper.modules.size(), 2u);
  for (int32_t set = 0; set < 2; ++set) {
    Ref<IOutputTerminal> own, taken;
    ASSERT_TRUE(m.g()->GetOutputTerminalAt(set, &own));
    ASSERT_TRUE(FindOutputTerminalOf(helper.modules[set].get(), OutputName(set + 1).c_str(), &taken));
    // The band module's "B" output is the very terminal object the GUI module holds at that set.
    EXPECT_EQ(own.get(), taken.get()) << set;
  }
  EXPECT_STREQ(helper.modules[0]->GetName(), "X%1");
  EXPECT_STREQ(helper.modules[1]->GetName(), "X%2");
}

TEST(CrossoverModule, ThreeWayQuantizesIntoThreeBandModulesFedByTheSource) {
  Made m;
  ASSERT_TRUE(Make(3, kThreeWay, &m));
  Ref<IOutputTerminal> source;
  // The outside source is connected to "A1" before Quantize, so the test can see where its
  // connection ends up afterwards.
  ASSERT_TRUE(CreateOutputTerminal("B1", 0, &source));
  Ref<IInputTerminal> input;
  ASSERT_TRUE(FindInputTerminalOf(m.module.get(), "A1", &input));
  ASSERT_TRUE(source->Connect(input.get()));

  RecordingQuantizeHelper helper;
  ASSERT_TRUE(m.module->Quantize(&helper));
  struct Expected {
    const char* name;
    int32_t type;
    int32_t bands;
    const char* output;
  };
  // The two outer bands become type 5 modules of 4 filter sections and the middle band a type 9
  // module of 8, each with its own output "B1" to "B3".
  const Expected expected[] = {{"X%1", 5, 4, "B1"}, {"X%2", 9, 8, "B2"}, {"X%3", 5, 4, "B3"}};
  ASSERT_EQ(helper.modules.size(), 3u);
  std::vector<IInputTerminal*> bandInputs;
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    IQuantizedModule* q = helper.modules[i].get();
    EXPECT_STREQ(q->GetName(), expected[i].name);
    EXPECT_EQ(q->GetType(), expected[i].type);
    int32_t bands = 0;
    EXPECT_TRUE(q->GetBandCount(&bands));
    EXPECT_EQ(bands, expected[i].bands);
    Ref<IOutputTerminal> output;
    EXPECT_TRUE(FindOutputTerminalOf(q, expected[i].output, &output));
    Ref<IInputTerminal> bandInput;
    ASSERT_TRUE(FindInputTerminalOf(q, "A1", &bandInput));
    bandInputs.push_back(bandInput.get());
  }
  // What fed the crossover feeds every band module instead.
  std::vector<IInputTerminal*> fed;
  Ref<IEnumInputTerminal> connected;
  ASSERT_TRUE(source->EnumConnectedInputs(&connected));
  Ref<IInputTerminal> next;
  while (connected->Next(1, &next, nullptr) == S_OK) fed.push_back(next.get());
  EXPECT_EQ(fed, bandInputs);
}

TEST(CrossoverModule, ParameterPaths) {
  Made m;
  ASSERT_TRUE(Make(3, kThreeWay, &m));
  struct Case {
    const char* path;
    int32_t set;    // -1: not found
    int32_t slot;
    int32_t error;  // the lookup error of a path not found
  };
  // In three-way paths, LOW or 1 is set 2, MID, Mid1 or 2 is set 1, and HIGH or 3 is set 0. A
  // field number counts within its band, so "1>2" and "Mid1>4" both reach slot 5, the slot
  // LOW>LPF_FREQ also reaches. Error 2 comes for a band the crossover lacks (4, MID2) and for a
  // field its band lacks, such as the low band's high-pass frequency. A path of one part gives 99.
  const Case cases[] = {
      {"LOW>LPF_FREQ", 2, 5, 0},  {"1>2", 2, 5, 0},        {"Low>Gain", 2, 2, 0},     {"MID>HPF_TYPE", 1, 1, 0},
      {"Mid1>4", 1, 5, 0},        {"2>MUTE", 1, 3, 0},     {"HIGH>HPF_FREQ", 0, 0, 0}, {"3>POLARITY", 0, 4, 0},
      {"4>GAIN", -1, 0, 2},       {"MID2>GAIN", -1, 0, 2}, {"LOW>HPF_FREQ", -1, 0, 2}, {"GAIN", -1, 0, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Clearing the last error first keeps a value left by an earlier lookup from passing the
    // check.
    SetLastLookupError(0);
    Ref<IUserAccessibleParameter> uap;
    const bool found = m.module->FindParameter(c.path, nullptr, &uap);
    EXPECT_EQ(found, c.set >= 0);
    if (!found) {
      EXPECT_EQ(GetLastLookupError(), c.error);
      continue;
    }
    // The parameter the band's set holds in that slot.
    Ref<IUserAccessibleParameter> expected;
    // The expected parameter is fetched straight from the band's set, so the path must resolve to
    // that very object.
    ASSERT_TRUE(m.g()->Bands()->ParameterSetAt(c.set)->GetUap(c.slot, &expected));
    EXPECT_EQ(uap.get(), expected.get());
  }
}

TEST(CrossoverModule, TypeNameNeedsRoomForItsTerminator) {
  Made m;
  ASSERT_TRUE(Make(3, kThreeWay, &m));
  struct Case {
    int32_t size;
    int32_t answer;
  };
  // "CROSSOVER3" is 10 characters and needs 11 with its terminator: a size of 10 or 0 answers -1
  // and leaves the buffer as it was, while any size from 11 answers 10.
  const Case cases[] = {{10, -1}, {11, 10}, {0, -1}, {32, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // Pre-filled, so a refused call that still wrote would show.
    char buffer[32] = "untouched";
    EXPECT_EQ(m.g()->GetTypeName(buffer, c.size), c.answer);
    EXPECT_STREQ(buffer, c.answer < 0 ? "untouched" : "CROSSOVER3");
  }
}

TEST(CrossoverModule, LevelAndMuteChannels) {
  struct Case {
    int32_t outputs;
    uint32_t channel;
    int32_t count;
    const char* level;  // null: none
    const char* mute;
  };
  // Each output owns four channels, so the count is 4 times the outputs and a channel at or past
  // it answers 0. In these cases channel / 4 + 1 is the band number: channel 9 of three outputs is
  // band 3, naming "3>2" and "3>4". Some channels have a level without a mute, or neither.
  const Case cases[] = {
      {2, 0, 8, "1>1", "1>5"},     {2, 1, 8, "1>2", "1>4"},     {2, 2, 8, nullptr, nullptr},
      {2, 5, 8, "2>2", "2>4"},     {2, 7, 8, nullptr, nullptr}, {2, 8, 0, nullptr, nullptr},
      {3, 4, 12, "2>1", "2>7"},    {3, 6, 12, "2>3", nullptr},  {3, 9, 12, "3>2", "3>4"},
      {3, 11, 12, nullptr, nullptr}, {3, 12, 0, nullptr, nullptr},
      {4, 8, 16, "3>1", "3>7"},    {4, 11, 16, "3>4", nullptr}, {4, 13, 16, "4>2", "4>4"},
      {4, 15, 16, nullptr, nullptr}, {4, 16, 0, nullptr, nullptr},
  };
  // Indexed by output count; the first two entries are never used.
  const char* const texts[] = {nullptr, nullptr, kTwoWay, kThreeWay, kFourWay};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.outputs) + "/" + std::to_string(c.channel));
    Made m;
    ASSERT_TRUE(Make(c.outputs, texts[c.outputs], &m));
    // Sentinels, since the names are compared only when the count is not 0.
    const char* level = "unset";
    const char* mute = "unset";
    EXPECT_EQ(m.g()->GetLevelMuteNames(c.channel, &level, &mute), c.count);
    if (c.count == 0) continue;
    // A null name is compared as "none", matching a null in the case.
    EXPECT_EQ(level ? std::string(level) : "none", c.level ? c.level : "none");
    EXPECT_EQ(mute ? std::string(mute) : "none", c.mute ? c.mute : "none");
  }
}

TEST(CrossoverModule, LevelAndMuteMessagesNameTheBandPart) {
  uap_test::UapLists lists;
  Made m;
  ASSERT_TRUE(Make(3, kThreeWay, &m));
  struct Case {
    int32_t channel;
    std::vector<std::string> messages;  // the level's title, the mute's value message
  };
  // The middle band's polarity is off ("Pol +"), the high band's mute off.
  const Case cases[] = {
      {6, {"0:MupType"}}, {5, {"0:MlwFreq", "1:M Pol +"}}, {8, {"0:H Type", "1:H MuteOFF"}}, {1, {"0:L Freq", "1:L Pol +"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    int32_t count = 0;
    // Every channel reports the crossover's 12 channels. The level's message comes first, marked
    // "0:", and the mute's second, marked "1:"; channel 6 gives only a level, like its null mute
    // name in LevelAndMuteChannels.
    EXPECT_EQ(LevelMuteMessages(m.g(), c.channel, &lists, &count), c.messages);
    EXPECT_EQ(count, 12);
  }
  Ref<IUserAccessibleParameter> level, mute;
  // Channel 12 is one past the last and yields no level or mute.
  EXPECT_EQ(m.g()->GetLevelMute(12, &level, &mute), 0);
}

TEST(CrossoverModule, WrittenBackLowBandFirstItReadsTheSame) {
  Made m;
  ASSERT_TRUE(Make(3, kThreeWay, &m));
  SetupTextRecorder writer;
  ASSERT_TRUE(m.g()->WriteParameters(&writer));
  // The rendered text has no spaces and prints each number with one decimal, as the checks below
  // expect.
  const std::string text = RenderSetupText(writer.calls);
  // Three groups joined by ':', the low band's low-pass edge first.
  EXPECT_EQ(std::count(text.begin(), text.end(), ':'), 2) << text;
  // rfind at position 0 checks a prefix: the text must open with the low band's group.
  EXPECT_EQ(text.rfind("{Lin24,300.0,-1.0,", 0), 0u) << text;
  EXPECT_NE(text.find("}:{But12,300.0,Bes18,3000.0,-2.0,"), std::string::npos) << text;
  EXPECT_NE(text.find("}:{Lin48,3000.0,-3.0,"), std::string::npos) << text;
  Made again;
  // Reading the written text back must rebuild every set's record, field for field.
  ASSERT_TRUE(Make(3, text.c_str(), &again)) << text;
  for (int32_t set = 0; set < 3; ++set) {
    EXPECT_EQ(BandText(again.Record().band[set]), BandText(m.Record().band[set])) << set;
  }

  // A refused write stops the module's text.
  SetupTextRecorder refusing;
  // With failAt 4 the recorder refuses a write; WriteParameters then answers false, and the five
  // recorded calls show that the text ends there.
  refusing.failAt = 4;
  EXPECT_FALSE(m.g()->WriteParameters(&refusing));
  EXPECT_EQ(refusing.calls.size(), 5u);
}

TEST(CrossoverModule, BulkSetupActions) {
  struct Case {
    const char* name;
    int32_t outputs;
    const char* module;
    const char* text;
    size_t actions;  // 0: refused
  };
  // One action per band field: 5 for each outer band and 7 for a middle band. Two outputs give 10,
  // three give 5 + 7 + 5 = 17 and four give 5 + 7 + 7 + 5 = 24; a refused text gives no action at
  // all.
  const Case cases[] = {
      {"two-way", 2, kTwoWay, "{Lin12, 800, -1, ON, ON}: {Lin12, 800, 0, OFF, OFF}", 10},
      {"three-way", 3, kThreeWay, kThreeWay, 17},
      {"four-way", 4, kFourWay, kFourWay, 24},
      {"too few groups", 3, kThreeWay, kTwoWay, 0},
      {"unknown type", 2, kTwoWay, "{Lin99, 800, -1, ON, ON}: {Lin12, 800, 0, OFF, OFF}", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Made m;
    ASSERT_TRUE(Make(c.outputs, c.module, &m));
    ConfigTextCursor text(c.text, true);
    Ref<IAction> action;
    // A text with too few groups or an unknown type word fails and leaves the action null.
    EXPECT_EQ(m.module->CreateBulkSetupAction(&text, &action), c.actions > 0);
    EXPECT_EQ(static_cast<bool>(action), c.actions > 0);
    if (!action) continue;
    EXPECT_EQ(static_cast<ActionMacroBase*>(action.get())->GetActions().size(), c.actions);
  }
}

TEST(CrossoverModule, SetupRecordSetsEveryBand) {
  Made m;
  ASSERT_TRUE(Make(2, kTwoWay, &m));
  // A copy, so the setup action's own record stays as made.
  Crossover::ParamSet record = m.Record();
  record.band[0].gain = -10.0f;
  record.band[0].hpfType = 3;
  record.band[1].lpfFreq = 1200.0f;
  record.band[1].mute = 1;
  // Changes in both sets must reach the parameters: set 0 is HIGH and set 1 is LOW, and hpfType 3
  // reads back as But24.
  ASSERT_TRUE(m.g()->ApplySetupRecord(record));
  EXPECT_EQ(ParameterText(m.module.get(), "HIGH>GAIN"), "X>2>3=-10.0;");
  EXPECT_EQ(ParameterText(m.module.get(), "HIGH>HPF_TYPE"), "X>2>1=But24;");
  EXPECT_EQ(ParameterText(m.module.get(), "LOW>LPF_FREQ"), "X>1>2=1200.0;");
  EXPECT_EQ(ParameterText(m.module.get(), "LOW>MUTE"), "X>1>5=O;");
}

TEST(CrossoverModule, FactoryMakesEachSize) {
  struct Case {
    const char* word;
    const char* text;
    int32_t outputs;
  };
  const Case cases[] = {{"CROSSOVER2", kTwoWay, 2}, {"CROSSOVER3", kThreeWay, 3}, {"CROSSOVER4", kFourWay, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    FakeModuleSetup setup;
    // The type word leads the statement and picks the output count; the band groups follow it.
    std::string rest = std::string(c.word) + " " + c.text;
    Ref<IAction> action;
    Ref<IGUIModule> module;
    ASSERT_TRUE(CreateGUIModule("X", ConfigTextCursor("\"Split\"", false), 7, ConfigTextCursor(rest.c_str(), true),
                                &setup, nullptr, &action, &module));
    EXPECT_TRUE(action);
    char type[16];
    EXPECT_EQ(static_cast<GUIModule*>(module.get())->GetTypeName(type, sizeof type), 10);
    EXPECT_STREQ(type, c.word);
    Ref<IOutputTerminal> last, beyond;
    // The last output is named after the output count, and none past it exists.
    EXPECT_TRUE(FindOutputTerminalOf(module.get(), OutputName(c.outputs).c_str(), &last));
    EXPECT_FALSE(FindOutputTerminalOf(module.get(), OutputName(c.outputs + 1).c_str(), &beyond));
  }
}

}  // namespace
