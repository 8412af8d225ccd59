// The automatic mic mixer through the faces the configuration and the meter
// table use: its parameter block, the places of its parameter sets, its
// parameters by path, write-back, bulk setup and meter words.

#include "modules/dynamics/automicmixer/automicmixer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/last_lookup_error.h"
#include "control/action_macro.h"
#include "dspbuild/module_factory_tables.h"
#include "dspbuild/module_setup_test_double.h"
#include "dspbuild/module_test_support.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "modules/dynamics/automicmixer/detect_modes.h"
#include "modules/dynamics/automicmixer/meter_info_proxy.h"
#include "modules/processing/family_test_support.h"

namespace {

using AutoMicMixerS::ParamSet;

// Priority, Gain, DetechMode, Threshold, GateDepth, HoldTime, DuckDepth,
// DecayTime, NominalStep, LowFreq, HighFreq, RmsAverage, Hysterysis,
// AttackTime, PushToTalk, Mute.
const std::string kChannel = "{OFF, 0, 1, -40, -20, 500, -10, 1000, -3, 100, 8000, 50, 200, 5, OFF, OFF}";
// Has no NOM, so nom stays at the channel count.
const std::string kMaster = "{0, ON, OFF}";

// For example Block(2) gives "{2}:" + channel + ":" + channel + ":" + master, and Block(0) gives
// "{0}:" + master.
std::string Block(int32_t channels, const std::string& channel = kChannel, const std::string& master = kMaster) {
  std::string text = "{";
  text += std::to_string(channels);
  text += "}:";
  for (int32_t c = 0; c < channels; ++c) text += channel + ":";
  return text + master;
}

bool Parse(const std::string& text, ParamSet* out) {
  ConfigTextCursor cursor(text.c_str(), true);
  return AutoMicMixerS::ParseSetupText(cursor, out);
}

// The module is named "M" with number 7. When the caller passes no action, a local Ref receives it
// so that Setup still builds one.
bool Make(const std::string& text, Ref<IGUIModule>* out, Ref<IAction>* action = nullptr) {
  FakeModuleSetup setup;
  ConfigTextCursor cursor(text.c_str(), true);
  Ref<IAction> made;
  return AutoMicMixerS::CreateModule("M", "", 7, &cursor, &setup, action ? action : &made, out);
}

// Every field of a parsed block, for comparing two of them.
std::vector<float> Fields(const ParamSet& p) {
  // Flattens a record so that two can be compared with one EXPECT_EQ. Only the first p.channels
  // channel records are included, and the integer fields are small enough to stay exact as floats.
  std::vector<float> v = {static_cast<float>(p.channels), p.gain, static_cast<float>(p.nominal),
                          static_cast<float>(p.mute), static_cast<float>(p.nom)};
  for (int32_t c = 0; c < p.channels; ++c) {
    const AutoMicMixerS::ChannelParams& x = p.channel[c];
    v.insert(v.end(), {x.gain, x.threshold, static_cast<float>(x.detechMode), x.hysterysis,
                       static_cast<float>(x.pushToTalk), static_cast<float>(x.priority), x.rmsAverage, x.holdTime,
                       x.gateDepth, x.duckDepth, x.nominalStep, x.attackTime, x.decayTime, x.lowFreq, x.highFreq,
                       static_cast<float>(x.mute)});
  }
  return v;
}

// An unchecked cast, valid only for modules made by Make.
AutoMicMixerS::GModule* AsMixer(IGUIModule* module) { return static_cast<AutoMicMixerS::GModule*>(module); }

// The result of the lookup is ignored; a failed lookup shows as an empty Ref.
Ref<IUserAccessibleParameter> Find(IGUIModule* module, const char* path) {
  Ref<IUserAccessibleParameter> uap;
  module->FindParameter(path, nullptr, &uap);
  return uap;
}

// Reaches a set by its index, bypassing path lookup, to check where FindParameter lands; an index
// with no set gives an empty Ref.
Ref<IUserAccessibleParameter> SlotOf(IGUIModule* module, int32_t set, int32_t slot) {
  Ref<IUserAccessibleParameter> uap;
  IProcessingParameterSet* owner = AsMixer(module)->GetParamAndMeter()->ParameterSetAt(set);
  if (owner) owner->GetUap(slot, &uap);
  return uap;
}

// Any bracket pair and any separator are accepted. A count outside 1..32, a non-integer or
// unbracketed count, a missing group, a wrong value count, an unknown or out-of-range value, or an
// empty value fails. Each text goes through both the parser and the factory.
TEST(AutoMicMixerText, CountGroupAndGroupShapes) {
  struct Case {
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {Block(1), true},
      {Block(32), true},
      {"[1]:" + kChannel + ":" + kMaster, true},
      {"(1)" + kChannel + kMaster, true},
      {"{1 channel}" + kChannel + ";" + kMaster, true},
      {"{3}" + kChannel + "," + kChannel + "/" + kChannel + ":" + kMaster, true},
      {Block(0), false},
      {Block(33), false},
      {"{-1}:" + kChannel + ":" + kMaster, false},
      {"{x}:" + kChannel + ":" + kMaster, false},
      {"1:" + kChannel + ":" + kMaster, false},
      // One channel group short, the master group missing.
      {"{2}:" + kChannel + ":" + kMaster, false},
      {"{1}:" + kChannel, false},
      // 15 and 17 values.
      {Block(1, "{OFF, 0, 1, -40, -20, 500, -10, 1000, -3, 100, 8000, 50, 200, 5, OFF}"), false},
      {Block(1, "{OFF, 0, 1, -40, -20, 500, -10, 1000, -3, 100, 8000, 50, 200, 5, OFF, OFF, OFF}"), false},
      {Block(1, "{OFF, 0, 1, -40, -20, 500, -10, 1000, -3, 100, 8000, 50, 200, 5, OFF, MAYBE}"), false},
      {Block(1, "{OFF, 0, 5, -40, -20, 500, -10, 1000, -3, 100, 8000, 50, 200, 5, OFF, OFF}"), false},
      {Block(1, "{OFF, 0, Sometimes, -40, -20, 500, -10, 1000, -3, 100, 8000, 50, 200, 5, OFF, OFF}"), false},
      {Block(1, "{OFF, 0, 1, -40, -20, 500, , 1000, -3, 100, 8000, 50, 200, 5, OFF, OFF}"), false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParamSet got;
    EXPECT_EQ(Parse(c.text, &got), c.ok);
    Ref<IGUIModule> module;
    EXPECT_EQ(Make(c.text, &module), c.ok);
    // A failed make must also leave the out Ref empty.
    EXPECT_EQ(static_cast<bool>(module), c.ok);
  }
}

TEST(AutoMicMixerText, ChannelValues) {
  ParamSet got;
  // Worked values: ON gives priority 1; mode "2" is stored as 1; times in ms become seconds (500
  // to 0.5, 1 to 0.001); Hysterysis 350 % becomes the ratio 3.5.
  ASSERT_TRUE(Parse(Block(1, "{ON, -6.5, 2, -30, -25, 500, -12, 2000, -6, 150, 6000, 20, 350, 1, ON, ON}"), &got));
  const AutoMicMixerS::ChannelParams& c = got.channel[0];
  EXPECT_EQ(c.priority, 1);
  EXPECT_FLOAT_EQ(c.gain, -6.5f);
  EXPECT_EQ(c.detechMode, 1);
  EXPECT_FLOAT_EQ(c.threshold, -30.0f);
  EXPECT_FLOAT_EQ(c.gateDepth, -25.0f);
  EXPECT_FLOAT_EQ(c.holdTime, 0.5f);
  EXPECT_FLOAT_EQ(c.duckDepth, -12.0f);
  EXPECT_FLOAT_EQ(c.decayTime, 2.0f);
  EXPECT_FLOAT_EQ(c.nominalStep, -6.0f);
  EXPECT_FLOAT_EQ(c.lowFreq, 150.0f);
  EXPECT_FLOAT_EQ(c.highFreq, 6000.0f);
  EXPECT_FLOAT_EQ(c.rmsAverage, 0.02f);
  EXPECT_FLOAT_EQ(c.hysterysis, 3.5f);
  EXPECT_FLOAT_EQ(c.attackTime, 0.001f);
  EXPECT_EQ(c.pushToTalk, 1);
  EXPECT_EQ(c.mute, 1);
}

TEST(AutoMicMixerText, DetectModeAndHysterysis) {
  struct Case {
    const char* mode;
    const char* hysterysis;
    int32_t detechMode;
    float ratio;
  };
  // Mode names and the digits 1 to 4 map to modes 0 to 3. Hysterysis is a percent divided by 100,
  // and 0, negative or non-numbers become 1.0. Both channels are checked so that the replacement
  // holds past the first.
  const Case cases[] = {
      {"Forced", "200", 3, 2.0f},   {"4", "200", 3, 2.0f},        {"3", "200", 2, 2.0f},
      {"PushToTalk", "150", 2, 1.5f}, {"Thresh", "200", 0, 2.0f},  {"Treshold_w_LastOn", "1000", 1, 10.0f},
      // A ratio of 0 (also from a non-number) would divide the threshold by
      // zero in the gate control.
      {"1", "0", 0, 1.0f},          {"1", "-50", 0, 1.0f},        {"1", "none", 0, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.hysterysis);
    const std::string channel = std::string("{OFF, 0, ") + c.mode + ", -40, -20, 500, -10, 1000, -3, 100, 8000, 50, " +
                                c.hysterysis + ", 5, OFF, OFF}";
    ParamSet got;
    ASSERT_TRUE(Parse(Block(2, channel), &got));
    for (int32_t ch = 0; ch < 2; ++ch) {
      EXPECT_EQ(got.channel[ch].detechMode, c.detechMode);
      EXPECT_FLOAT_EQ(got.channel[ch].hysterysis, c.ratio);
    }
    Ref<IGUIModule> module;
    ASSERT_TRUE(Make(Block(2, channel), &module));
    // Row 13 of channel 2 is written back as a percent: ratio 1.5 gives 150, shown as "150.0".
    EXPECT_EQ(ParameterText(module.get(), "2>13"), "M>2>13=" + std::to_string(static_cast<int>(c.ratio * 100)) + ".0;");
  }
}

TEST(AutoMicMixerText, MasterGroup) {
  struct Case {
    const char* master;
    bool ok;
    float gain;
    uint8_t nominal;
    uint8_t mute;
    int32_t nom;
  };
  // The block has 3 channels, so a master group without NOM gives nom 3. The last good case shows
  // 1 and 0 read as on and off, and text after NOM being ignored.
  const Case cases[] = {
      {"{-6, ON, OFF}", true, -6.0f, 1, 0, 3},
      {"{-6 ON OFF}", true, -6.0f, 1, 0, 3},
      {"{-6, OFF, ON, 5}", true, -6.0f, 0, 1, 5},
      {"{0, ON, OFF; 5}", true, 0.0f, 1, 0, 3},
      {"{0, ON, OFF 5}", true, 0.0f, 1, 0, 3},
      {"(2.5/1/0,7, and more)", true, 2.5f, 1, 0, 7},
      {"{0, ON, OFF,}", false, 0, 0, 0, 0},
      {"{0, ON, OFF, x}", false, 0, 0, 0, 0},
      {"{0, ON}", false, 0, 0, 0, 0},
      {"{ON, OFF}", false, 0, 0, 0, 0},
      {"{}", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.master);
    ParamSet got;
    ASSERT_EQ(Parse(Block(3, kChannel, c.master), &got), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(got.channels, 3);
    EXPECT_FLOAT_EQ(got.gain, c.gain);
    EXPECT_EQ(got.nominal, c.nominal);
    EXPECT_EQ(got.mute, c.mute);
    EXPECT_EQ(got.nom, c.nom);
  }
}

// The parser accepts the digits 1 to 4, full names and prefixes such as "Thresh". Names are
// case-sensitive ("forced" fails). A length other than -1 limits how much is read, so "ForcedXYZ"
// with 6 reads "Forced".
TEST(AutoMicMixerDetectModes, FormatsTheNumberAndParsesEitherForm) {
  ICPPList& parser = AutoMicMixerS::DetectModesParser;
  struct Case {
    const char* text;
    int32_t length;
    bool ok;
    int32_t mode;
  };
  const Case cases[] = {
      {"1", -1, true, 0},           {"Threshold", -1, true, 0}, {"Thresh", -1, true, 0},
      {"Treshold_w_LastOn", -1, true, 1}, {"2", -1, true, 1},  {"PushToTalk", -1, true, 2},
      {"ForcedXYZ", 6, true, 3},    {"4", -1, true, 3},         {"5", -1, false, 0},
      {"forced", -1, false, 0},     {"", -1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Preset so that an output left unwritten would show.
    int32_t mode = -7;
    EXPECT_EQ(parser.Parse(c.text, c.length, &mode), c.ok);
    if (c.ok) {
      EXPECT_EQ(mode, c.mode);
    }
  }
  // Format writes the single digit mode + 1 and returns 1; out-of-range modes return 0.
  char buffer[8] = {};
  for (int32_t mode = 0; mode < 4; ++mode) {
    ASSERT_EQ(parser.Format(mode, buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], '1' + mode);
  }
  EXPECT_EQ(parser.Format(4, buffer, sizeof buffer), 0);
  EXPECT_EQ(parser.Format(-1, buffer, sizeof buffer), 0);
}

TEST(AutoMicMixerModule, TerminalsTypeAndGrouping) {
  // 32 is the largest count the parser allows.
  for (int32_t channels : {1, 3, 32}) {
    SCOPED_TRACE(channels);
    Ref<IGUIModule> module;
    ASSERT_TRUE(Make(Block(channels), &module));
    std::vector<std::string> names;
    // Terminals are listed as the inputs in order, then "B1".
    for (int32_t c = 1; c <= channels; ++c) names.push_back(std::string("A").append(std::to_string(c)));
    names.push_back("B1");
    EXPECT_EQ(module_test::TerminalNames(module.get()), names);
    EXPECT_EQ(AsMixer(module.get())->GetGroupingType(), 29);
    // 16 sets per channel plus 3 master sets; with 3 channels the master sets are 48, 49 and 50.
    EXPECT_EQ(AsMixer(module.get())->GetParamAndMeter()->GetParameterSetCount(), 16 * channels + 3);
    char name[16] = {};
    EXPECT_EQ(AsMixer(module.get())->GetTypeName(name, sizeof name), 12);
    EXPECT_STREQ(name, "AUTOMICMIXER");
  }
}

// Both type words resolve to the same factory row and the same creator.
TEST(AutoMicMixerModule, FactoryKnowsBothTypeWords) {
  const int32_t row = FindProcessingModuleType("AUTOMICMIX");
  ASSERT_GE(row, 0);
  EXPECT_EQ(FindProcessingModuleType("AUTOMICMIXER"), row);
  EXPECT_EQ(ProcessingModuleTypeTable[row].create, AutoMicMixerS::CreateModule);
}

TEST(AutoMicMixerModule, SetPlaces) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make(Block(3, kChannel, "{-6, ON, OFF, 2}"), &module));
  struct Case {
    const char* path;
    int32_t set;
    int32_t slot;
    const char* text;
  };
  // Channel c's sets start at 16 * (c - 1), so "3>HoldTime" lands on 32 + 6 = 38. The set order
  // differs from the text row order: Priority is set 0 but row 1, and Mute is set 18 but row 16.
  // The master's Gain and Mute share set 48 as slots 0 and 1.
  const Case cases[] = {
      {"0>Gain", 48, 0, "M>0>1=-6.0;"},   {"0>Mute", 48, 1, "M>0>3=F;"},     {"0>Nominal", 49, 0, "M>0>2=O;"},
      {"0>NOM", 50, 0, "M>0>4=2;"},       {"2>Mute", 18, 0, "M>2>16=F;"},    {"2>LowFreq", 26, 0, "M>2>10=100.0;"},
      {"1>Priority", 0, 0, "M>1>1=F;"},   {"1>Gain", 1, 0, "M>1>2=0.0;"},    {"3>DetechMode", 35, 0, "M>3>3=1;"},
      {"3>PushToTalk", 47, 0, "M>3>15=F;"}, {"3>HoldTime", 38, 0, "M>3>6=500.0;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Ref<IUserAccessibleParameter> uap = Find(module.get(), c.path);
    ASSERT_TRUE(uap);
    EXPECT_EQ(uap.get(), SlotOf(module.get(), c.set, c.slot).get());
    EXPECT_EQ(ParameterText(module.get(), c.path), c.text);
  }
}

TEST(AutoMicMixerModule, FindParameter) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make(Block(2), &module));
  // With 2 channels the master sets start at 32, so NOM's set is 34; channel 2's Threshold is at
  // 16 + 4 = 20.
  const Ref<IUserAccessibleParameter> nom = SlotOf(module.get(), 34, 0);
  const Ref<IUserAccessibleParameter> threshold = SlotOf(module.get(), 20, 0);
  struct Case {
    const char* path;
    IUserAccessibleParameter* expected;
    int32_t lookupError;  // -1: not looked at
  };
  // A path may name a row by number, name or prefix. Channel 3 of 2, negative or overflowing
  // numbers and unknown rows fail without a lookup error; only a path with no '>' records 99.
  const Case cases[] = {
      {"0>NOM", nom.get(), -1},       {"x>NOM", nom.get(), -1},     {"0>4", nom.get(), -1},
      {"2>4", threshold.get(), -1},   {"2>Threshold", threshold.get(), -1}, {"2>Thresh", threshold.get(), -1},
      {"3>Gain", nullptr, -1},        {"-1>Gain", nullptr, -1},     {"99999999999>Gain", nullptr, -1},
      {"1>Nothing", nullptr, -1},     {"Gain", nullptr, 99},        {"", nullptr, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared so that an error left by an earlier case is not counted.
    SetLastLookupError(0);
    Ref<IUserAccessibleParameter> uap;
    Ref<ICustomParamParser> parser;
    EXPECT_EQ(module->FindParameter(c.path, &parser, &uap), c.expected != nullptr);
    EXPECT_EQ(uap.get(), c.expected);
    if (c.lookupError >= 0) {
      EXPECT_EQ(GetLastLookupError(), c.lookupError);
    }
  }
  // The parser of the row comes along.
  Ref<ICustomParamParser> parser;
  Ref<IUserAccessibleParameter> uap;
  ASSERT_TRUE(module->FindParameter("1>DetechMode", &parser, &uap));
  // The DetechMode row carries the detect-mode parser, and the lookup returns it with the
  // parameter.
  EXPECT_EQ(parser.get(), static_cast<ICustomParamParser*>(&AutoMicMixerS::DetectModesParser));
}

TEST(AutoMicMixerModule, LevelMuteNames) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make(Block(2), &module));
  const char* first = nullptr;
  const char* second = "x";
  // A found row returns 5 and fills both names; row 4 has no second name, so *second becomes null.
  EXPECT_EQ(AsMixer(module.get())->GetLevelMuteNames(1, &first, &second), 5);
  EXPECT_STREQ(first, "2");
  EXPECT_STREQ(second, "6");
  EXPECT_EQ(AsMixer(module.get())->GetLevelMuteNames(4, &first, &second), 5);
  EXPECT_STREQ(first, "5");
  EXPECT_EQ(second, nullptr);
  first = "kept";
  // Past the rows the call returns 0 and leaves *first untouched.
  EXPECT_EQ(AsMixer(module.get())->GetLevelMuteNames(5, &first, &second), 0);
  EXPECT_STREQ(first, "kept");
}

TEST(AutoMicMixerModule, WriteBackReadsBack) {
  const std::string text =
      Block(2, "{ON, -6.5, Forced, -30, -25, 500, -12, 2000, -6, 150, 6000, 20, 350, 1, ON, OFF}", "{-10, OFF, ON, 1}");
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make(text, &module));
  SetupTextRecorder writer;
  ASSERT_TRUE(AsMixer(module.get())->WriteParameters(&writer));
  // "Forced" is written back as its digit 4, on/off values as O and F, and times in milliseconds
  // again.
  const std::vector<std::string> channel = {
      "char {",       "text 8 O",     "text 8 -6.5",   "text 8 4",     "text 8 -30.0",  "text 8 -25.0",
      "text 8 500.0", "text 8 -12.0", "text 8 2000.0", "text 8 -6.0",  "text 8 150.0",  "text 8 6000.0",
      "text 8 20.0",  "text 8 350.0", "text 8 1.0",    "text 8 O",     "text 0 F",      "text 0 }:"};
  std::vector<std::string> expected = {"char {", "int 20 2"};
  expected.insert(expected.end(), channel.begin(), channel.end());
  expected.insert(expected.end(), channel.begin(), channel.end());
  for (const char* call : {"char {", "text 8 -10.0", "text 8 F", "text 8 O", "text 0 1", "char }"}) {
    expected.push_back(call);
  }
  EXPECT_EQ(writer.calls, expected);

  // The rendered text is parsed again and must give the same fields as the original.
  const std::string again = RenderSetupText(writer.calls);
  ParamSet first, second;
  ASSERT_TRUE(Parse(text, &first));
  ASSERT_TRUE(Parse(again, &second)) << again;
  EXPECT_EQ(Fields(first), Fields(second)) << again;

  // The writer refuses call index failAt, and WriteParameters must stop right there, having made
  // failAt + 1 calls. The first two calls are the '{' and the count; each channel takes 18 calls
  // (indices 2..19 and 20..37); index 38 opens the master and 43 is the last '}'.
  for (int32_t failAt : {0, 1, 2, 10, 19, 38, 39, 43}) {
    SCOPED_TRACE(failAt);
    SetupTextRecorder failing;
    failing.failAt = failAt;
    EXPECT_FALSE(AsMixer(module.get())->WriteParameters(&failing));
    EXPECT_EQ(failing.calls.size(), static_cast<size_t>(failAt + 1));
  }
}

TEST(AutoMicMixerModule, BulkActionCoversTheModulesChannels) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make(Block(2), &module));
  struct Case {
    std::string text;
    bool ok;
  };
  // A 3-channel text on a 2-channel module succeeds because the extra channel is not read. One
  // channel too few, or a short master group, fails.
  const Case cases[] = {
      {Block(2), true},
      {Block(3, "{ON, -6, 4, -30, -25, 50, -12, 200, -6, 150, 6000, 20, 350, 1, ON, ON}", "{-3, OFF, ON, 1}"), true},
      // The third channel's records would be unfilled.
      {Block(1), false},
      {Block(2, kChannel, "{0, ON}"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Ref<IAction> action;
    ConfigTextCursor text(c.text.c_str(), true);
    EXPECT_EQ(module->CreateBulkSetupAction(&text, &action), c.ok);
    ASSERT_EQ(static_cast<bool>(action), c.ok);
    if (c.ok) {
      // One action per row: 16 per channel and 4 for the master.
      EXPECT_EQ(static_cast<ActionMacroBase*>(action.get())->GetActions().size(), 2u * 16u + 4u);
    }
  }
  // Making the actions changes nothing.
  EXPECT_EQ(ParameterText(module.get(), "2>Priority"), "M>2>1=F;");
}

// A meter source with fixed words.
class FixedMeter : public RCObjectRootEx<RCObjectSingleThreadModel>, public IMeterInfo {
 public:
  explicit FixedMeter(std::vector<uint32_t> words) : words_(std::move(words)) {}
  int32_t GetWordCount() override { return static_cast<int32_t>(words_.size()); }
  uint8_t GetType() override { return 0; }
  // The caller's buffer must hold all the words; the method returns the count it copied.
  int32_t ReadWords(void* buffer) override {
    std::memcpy(buffer, words_.data(), words_.size() * sizeof(uint32_t));
    return GetWordCount();
  }
  virtual ~FixedMeter() = default;

 private:
  std::vector<uint32_t> words_;
};

// Gives the bit pattern of a float, which the proxy passes through as a meter word.
uint32_t Bits(float value) {
  uint32_t word;
  std::memcpy(&word, &value, 4);
  return word;
}

TEST(AutoMicMixerMeter, WordsOfGateStatesAndLevels) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make(Block(2), &module));
  Ref<IMeterInfo> meter;
  ASSERT_TRUE(module->GetMeterInfo(&meter));
  ASSERT_TRUE(meter);
  // Two channels give five words: a gate state and a level for each channel, then the master
  // level.
  EXPECT_EQ(meter->GetWordCount(), 5);
  EXPECT_EQ(meter->GetType(), 3);
  IMeterInfoSetup* setup = AsMixer(module.get())->GetMeterInfoSetup();
  ASSERT_NE(setup, nullptr);

  const uint32_t a = Bits(-20.5f), b = Bits(-3.0f), m = Bits(-1.25f);
  // Filled with a marker so that any word the proxy skips would show.
  std::vector<uint32_t> words(5, 0xDEADBEEFu);
  // Without its sources the proxy still gives the words it promised.
  EXPECT_EQ(meter->ReadWords(words.data()), 5);
  EXPECT_EQ(words, std::vector<uint32_t>(5, 0u));

  struct Case {
    uint32_t open;
    uint32_t counted;
    std::vector<uint32_t> words;
  };
  // A channel's state is 0 when its open bit is clear, 2 when both its open and counted bits are
  // set, and 1 when only the open bit is set. For example open 3 and counted 1 give 2 for channel
  // 1 and 1 for channel 2.
  const Case cases[] = {
      {1, 1, {2, a, 0, b, m}},
      {3, 1, {2, a, 1, b, m}},
      {2, 3, {0, a, 2, b, m}},
      {0, 3, {0, a, 0, b, m}},
      // Bits past the channels are not looked at.
      {0xFFFFFFFCu, 0xFFFFFFFFu, {0, a, 0, b, m}},
  };
  // Only the first three words reach the output; the rest would show if read by mistake.
  RCObject2WithoutDeleting<FixedMeter> levels({a, b, m, 0x11111111u, 0x22222222u, 0x33333333u});
  EXPECT_TRUE(setup->SetMeterInfo(0, &levels));
  std::fill(words.begin(), words.end(), 0xDEADBEEFu);
  EXPECT_EQ(meter->ReadWords(words.data()), 5);
  // With only the level source set, the proxy still writes zeros.
  EXPECT_EQ(words, std::vector<uint32_t>(5, 0u)) << "one source only";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open);
    RCObject2WithoutDeleting<FixedMeter> gate({c.open, c.counted});
    EXPECT_TRUE(setup->SetMeterInfo(1, &gate));
    EXPECT_TRUE(setup->SetMeterInfo(2, nullptr));
    std::fill(words.begin(), words.end(), 0xDEADBEEFu);
    EXPECT_EQ(meter->ReadWords(words.data()), 5);
    EXPECT_EQ(words, c.words);
    // Each source is detached before its local object leaves scope.
    EXPECT_TRUE(setup->SetMeterInfo(1, nullptr));
  }
  EXPECT_TRUE(setup->SetMeterInfo(0, nullptr));
}

TEST(AutoMicMixerMeter, ObjectsAreMadeOnceAndUpdateMakesThem) {
  Ref<IGUIModule> module;
  ASSERT_TRUE(Make(Block(1), &module));
  AutoMicMixerS::GModule* mixer = AsMixer(module.get());
  // Creating the module does not make the meter objects; the update below makes them.
  EXPECT_EQ(mixer->GetMeterInfoSetup(), nullptr);
  EXPECT_TRUE(module->UpdateAllParameters());
  IMeterInfoSetup* setup = mixer->GetMeterInfoSetup();
  ASSERT_NE(setup, nullptr);
  ASSERT_NE(mixer->GetMeterTypeSet(), nullptr);
  ASSERT_NE(mixer->GetMeterHoldSet(), nullptr);
  Ref<IMeterInfo> first, second;
  ASSERT_TRUE(module->GetMeterInfo(&first));
  ASSERT_TRUE(module->GetMeterInfo(&second));
  // Repeated calls hand out the same proxy.
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(mixer->GetMeterInfoSetup(), setup);
  // One channel gives three words: one state, one level and the master level.
  EXPECT_EQ(first->GetWordCount(), 3);
  // Peak metering, no hold.
  Ref<IUserAccessibleParameter> type, hold;
  ASSERT_TRUE(mixer->GetMeterTypeSet()->GetUap(0, &type));
  ASSERT_TRUE(mixer->GetMeterHoldSet()->GetUap(0, &hold));
  ASSERT_TRUE(type && hold);
}

}  // namespace
