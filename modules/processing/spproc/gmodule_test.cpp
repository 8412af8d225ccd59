/*
 * Tests the SPPROC design module. It checks which statements are accepted, the record and starting
 * values Setup leaves, how parameter paths resolve, and that the gain level is one set shared with
 * the gain stage. It also checks the five-module chain Quantize builds and rewires, write-back and
 * bulk setup. Each test builds module "P" through Make, so the DSP modules are named "P/...".
 */
#include "modules/processing/spproc/gmodule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/last_lookup_error.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/module_setup_test_double.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "modules/processing/family_test_support.h"
#include "modules/processing/filters/param_and_meter.h"
#include "modules/processing/gain/param_and_meter.h"
#include "modules/processing/gain/qmodule.h"
#include "modules/processing/spproc/param_and_meter.h"
#include "modules/processing/spproc/spproc.h"
#include "params/uap_accessors.h"

namespace {

// The record test reads this back: gain -3.0, delay -1.5, But24 then Lin48 edges at 120 and 80,
// and the last switch ON.
const char* const kHeader = "{Main, OFF, -3.0, -1.5, But24, 120.0, Lin48, 80.0, OFF, ON}";
// Frequency 1000, Q 1, gain 2.0, slope -12.0; the slope stays in the record, but the band
// parameter starts at -6.
const char* const kBand = "{1000.0, 1.0, 2.0, -12.0, Band, OFF}";

// A statement of bands band groups, each group band.
std::string Statement(int32_t bands, const char* header = kHeader, const char* band = kBand) {
  // Statement(2) is "{2}:" and the header, then ":" and a band group twice, with no trailing ';'.
  std::string text = "{";
  text += std::to_string(bands);
  text += "}:";
  text += header;
  for (int32_t i = 0; i < bands; ++i) {
    text += ":";
    text += band;
  }
  return text;
}

struct Made {
  Ref<IGUIModule> module;
  Ref<IAction> setupAction;
  SpeakerEQ2::GModule* g() const { return static_cast<SpeakerEQ2::GModule*>(module.get()); }
  const SpeakerEQ2::Param& Record() const {
    // The setup action Make returns is a bulk setup action whose record is the parsed Param.
    return static_cast<BulkSetupActionTempl<SpeakerEQ2::GModule, SpeakerEQ2::Param>*>(setupAction.get())->GetRecord();
  }
};

bool Make(const std::string& text, Made* out) {
  FakeModuleSetup setup;
  setup.highQ = true;
  ConfigTextCursor cursor(text.c_str(), true);
  return SpeakerEQ2::CreateModule("P", "", 7, &cursor, &setup, &out->setupAction, &out->module);
}

Ref<IUserAccessibleParameter> Find(IGUIModule* module, const char* path) {
  Ref<IUserAccessibleParameter> uap;
  // uap stays null when the path is refused, so a null Ref means not found.
  module->FindParameter(path, nullptr, &uap);
  return uap;
}

TEST(SpeakerProcessorText, StatementsAcceptedAndRefused) {
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  };
  // Each case goes through Make; ok predicts both the result and whether a setup action comes
  // back.
  const Case cases[] = {
      {"one band", Statement(1), true},
      {"two bands", Statement(2), true},
      {"nine bands", Statement(9), true},
      {"no bands", "{0}:" + std::string(kHeader), false},
      {"ten bands", Statement(10), false},
      {"fewer band groups than bands", Statement(2).substr(0, Statement(2).rfind(':')), false},
      {"the header's closing comma", Statement(1, "{Main, OFF, 0, 0, But24, 120, But24, 80, OFF, OFF,}"), true},
      {"no preset name", Statement(1, "{, OFF, 0, 0, But24, 120, But24, 80, OFF, OFF}"), false},
      {"a header value missing", Statement(1, "{Main, OFF, 0, 0, But24, 120, But24, 80, OFF}"), false},
      {"not a crossover type", Statement(1, "{Main, OFF, 0, 0, Band, 120, But24, 80, OFF, OFF}"), false},
      {"not a filter type", Statement(1, kHeader, "{1000, 1, 0, -6, But24, OFF}"), false},
      {"no ':' after the count", "{1}" + std::string(kHeader) + ":" + kBand, false},
      {"no count group", std::string(kHeader) + ":" + kBand, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Made m;
    EXPECT_EQ(Make(c.text, &m), c.ok);
    // The setup action exists only when the module was made.
    EXPECT_EQ(static_cast<bool>(m.setupAction), c.ok);
  }
}

TEST(SpeakerProcessorModule, TheRecordAndTheStartingValues) {
  Made m;
  ASSERT_TRUE(Make(Statement(2), &m));
  const SpeakerEQ2::Param& r = m.Record();
  EXPECT_EQ(r.bands, 2);
  EXPECT_STREQ(r.iniPresetName, "") << "the name is read, not kept";
  EXPECT_EQ(r.isOrvanePreset, 0);
  EXPECT_FLOAT_EQ(r.EQGain, -3.0f);
  EXPECT_FLOAT_EQ(r.alignmentDelay, -1.5f);
  EXPECT_EQ(r.lowType, 3);    // But24
  EXPECT_EQ(r.highType, 14);  // Lin48
  EXPECT_EQ(r.lowBypass, 0);
  EXPECT_EQ(r.highBypass, 1);
  // The record keeps -12, while the parameter starts at -6, as the 1>SLOPE case shows.
  EXPECT_FLOAT_EQ(r.band[1].slope, -12.0f);

  ASSERT_TRUE(m.g()->CreateParameters());
  struct Case {
    const char* path;
    const char* text;
  };
  const Case cases[] = {
      {"0>EQGain", "P>0>3=-3.0;"},
      {"0>alignmentDelay", "P>0>4=-1.5;"},
      {"0>lowFreq", "P>0>6=120.0;"},
      {"0>highFreq", "P>0>8=80.0;"},
      // The low-pass edge's switch is the keyword highBypass, the
      // high-pass edge's lowBypass.
      {"0>highBypass", "P>0>10=O;"},
      {"0>lowBypass", "P>0>9=F;"},
      // Every band starts at -6 whatever its group says.
      {"1>SLOPE", "P>1>1>4=-6.0;"},
      {"2>SLOPE", "P>1>2>4=-6.0;"},
      {"2>GAIN", "P>1>2>3=2.0;"},
  };
  // The expected texts name header parameters by slot: EQGain 3, alignmentDelay 4, lowFreq 6,
  // highFreq 8.
  for (const Case& c : cases) EXPECT_EQ(ParameterText(m.module.get(), c.path), c.text) << c.path;
  EXPECT_EQ(m.g()->GetGroupingType(), 17);
  const char* level = "untouched";
  // level keeps its value because the module reports no level/mute pair for any channel.
  for (uint32_t channel : {0u, 1u, 5u}) EXPECT_EQ(m.g()->GetLevelMuteNames(channel, &level, nullptr), 0);
  EXPECT_STREQ(level, "untouched");
}

TEST(SpeakerProcessorModule, ParameterPaths) {
  Made m;
  ASSERT_TRUE(Make(Statement(2), &m));
  struct Case {
    const char* path;
    const char* sameAs;  // null: not found
  };
  const Case cases[] = {
      {"0>EQGain", "0>3"},  {"0>9", "0>lowBypass"}, {"2>FREQ", "1>2>FREQ"}, {"1>2>1", "2>FREQ"},
      {"2>2>FREQ", nullptr}, {"3>FREQ", nullptr},   {"1>3>FREQ", nullptr},  {"0>2>FREQ", nullptr},
      {"FREQ", nullptr},     {">FREQ", nullptr},    {"x>FREQ", nullptr},    {"0>EQGain>1", nullptr},
      {"0>Nothing", nullptr}, {"0>9999", nullptr},
  };
  // 0>9 is the high-pass edge's extra switch.
  Ref<IUserAccessibleParameter> aux;
  // Slot 7 of the high-pass set is what "0>9" resolves to.
  ASSERT_TRUE(m.g()->Parameters()->ParameterSetAt(SpeakerEQ2::kSetHighPass)->GetUap(7, &aux));
  EXPECT_EQ(Find(m.module.get(), "0>9").get(), aux.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Ref<IUserAccessibleParameter> found = Find(m.module.get(), c.path);
    EXPECT_EQ(static_cast<bool>(found), c.sameAs != nullptr);
    if (c.sameAs) {
      EXPECT_EQ(found.get(), Find(m.module.get(), c.sameAs).get());
    }
  }
}

TEST(SpeakerProcessorModule, TheGainIsOneSetWithTheGainStage) {
  Made m;
  ASSERT_TRUE(Make(Statement(2), &m));
  RecordingQuantizeHelper helper;
  ASSERT_TRUE(m.module->Quantize(&helper));
  ASSERT_EQ(helper.modules.size(), 5u);
  // 0>EQGain is slot 0 of the module's set 2, and what that set hands its
  // writers reaches the gain DSP module.
  IProcessingParameterSet* set = m.g()->Parameters()->ParameterSetAt(SpeakerEQ2::kSetGain);
  ASSERT_TRUE(set);
  Ref<IUserAccessibleParameter> level;
  ASSERT_TRUE(set->GetUap(0, &level));
  EXPECT_EQ(Find(m.module.get(), "0>EQGain").get(), level.get());
  const uint32_t word = 0x12345678;
  // The raw word goes through the set to its listeners, and the gain module reports it unchanged.
  EXPECT_TRUE(static_cast<ProcessingParameterSet*>(set)->WriteToListeners(&word, sizeof word, 0));
  // helper.modules[0] is the gain stage, the first module Quantize adds.
  EXPECT_EQ(static_cast<Gain::QModule*>(helper.modules[0].get())->GetGainValue(), word);

  // The level takes part in grouping once, through the module's own sets.
  const std::vector<Ref<IUserAccessibleParameter>> members = GroupingMembers(m.g());
  // Counting the level among all members shows it is not listed a second time through the gain
  // grouping.
  EXPECT_EQ(std::count(members.begin(), members.end(), level), 1);
}

TEST(SpeakerProcessorModule, QuantizesIntoTheFixedChain) {
  Made m;
  ASSERT_TRUE(Make(Statement(2), &m));
  // Before Quantize there is no delay tap, so only the three groupings are updated.
  EXPECT_TRUE(m.module->UpdateAllParameters()) << "before quantizing there is no tap to update";
  Ref<IOutputTerminal> source;
  Ref<IInputTerminal> input, destination;
  // A free output feeds the module's A1, and the module's B1 feeds a free input, so the rewiring
  // can be checked at both ends.
  ASSERT_TRUE(CreateOutputTerminal("B1", 0, &source));
  ASSERT_TRUE(FindInputTerminalOf(m.module.get(), "A1", &input));
  ASSERT_TRUE(source->Connect(input.get()));
  Ref<IOutputTerminal> output;
  ASSERT_TRUE(FindOutputTerminalOf(m.module.get(), "B1", &output));
  ASSERT_TRUE(CreateInputTerminal("A1", 0, &destination));
  ASSERT_TRUE(output->Connect(destination.get()));

  RecordingQuantizeHelper helper;
  ASSERT_TRUE(m.module->Quantize(&helper));
  struct Expected {
    const char* name;
    int32_t type;
  };
  // Gain 2, crossover edges 5, a 2-band filter 3, a one-tap delay 40.
  const Expected expected[] = {{"P/GAIN", 2}, {"P/LPF", 5}, {"P/HPF", 5}, {"P/BandPass", 3}, {"P/Delay", 40}};
  ASSERT_EQ(helper.modules.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_STREQ(helper.modules[i]->GetName(), expected[i].name);
    EXPECT_EQ(helper.modules[i]->GetType(), expected[i].type);
  }
  // Each module's "B1" feeds the next one's "A1".
  Ref<IOutputTerminal> feeding = source;
  // Starting at the outside source, each step's output must feed exactly one input, the next
  // module's A1.
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(expected[i].name);
    Ref<IInputTerminal> a1;
    ASSERT_TRUE(FindInputTerminalOf(helper.modules[i].get(), "A1", &a1));
    Ref<IEnumInputTerminal> fed;
    ASSERT_TRUE(feeding->EnumConnectedInputs(&fed));
    Ref<IInputTerminal> only;
    ASSERT_EQ(fed->Next(1, &only, nullptr), S_OK);
    EXPECT_EQ(only.get(), a1.get());
    EXPECT_NE(fed->Next(1, &only, nullptr), S_OK);
    // Cleared before the lookup so a failed find cannot leave the previous module's B1 behind.
    feeding = nullptr;
    ASSERT_TRUE(FindOutputTerminalOf(helper.modules[i].get(), "B1", &feeding));
  }
  EXPECT_EQ(feeding.get(), output.get()) << "the delay drives the module's own B1";
  Ref<IOutputTerminal> left;
  EXPECT_TRUE(GetInputSource(m.module.get(), "A1", &left));
  EXPECT_FALSE(left) << "the module's A1 has no source any more";
  // After quantizing, the tap exists and is updated too.
  EXPECT_TRUE(m.module->UpdateAllParameters());
}

TEST(SpeakerProcessorModule, WriteBackAndBulkSetup) {
  Made m;
  ASSERT_TRUE(Make(Statement(2), &m));
  SetupTextRecorder writer;
  // The recorder keeps each call as text, such as "char {".
  ASSERT_TRUE(m.g()->WriteParameters(&writer));
  ASSERT_GE(writer.calls.size(), 3u);
  EXPECT_EQ(writer.calls.front(), "char {");
  // The band count goes out with the group-end code 22.
  EXPECT_EQ(writer.calls[1], "int 22 2");
  EXPECT_EQ(writer.calls.back(), "char }");
  EXPECT_EQ(std::count(writer.calls.begin(), writer.calls.end(), "text 22 "), 2) << "one opening per band";
  // "text 8 -3.0" is the header's gain value.
  EXPECT_NE(std::find(writer.calls.begin(), writer.calls.end(), "text 8 -3.0"), writer.calls.end());

  struct Case {
    std::string text;
    bool ok;
  };
  // Statement(3) and Statement(1) parse but have a band count other than the module's 2; "{2}" has
  // no ':' after its count.
  const Case cases[] = {{Statement(2), true}, {Statement(3), false}, {Statement(1), false}, {"{2}", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor text(c.text.c_str(), true);
    Ref<IAction> action;
    EXPECT_EQ(m.module->CreateBulkSetupAction(&text, &action), c.ok);
  }

  SpeakerEQ2::Param other;
  const std::string changed = Statement(2, "{Main, OFF, -9.0, 0.0, But24, 150.0, But24, 60.0, OFF, OFF}",
                                        "{500.0, 2.0, 4.0, -6.0, Band, ON}");
  ConfigTextCursor text(changed.c_str(), true);
  ASSERT_TRUE(SpeakerEQ2::ParseSetupText(text, &other));
  // The calculator plays no action, so the values stay; what counts is
  // that a record of the module's shape is taken.
  EXPECT_TRUE(m.g()->ApplySetupRecord(other));
  // Only the band count differs from a record that was just accepted.
  other.bands = 3;
  EXPECT_FALSE(m.g()->ApplySetupRecord(other)) << "a record of another band count";
}

}  // namespace
