/*
 * Exercises ParamAndMeterBase through a small family. A three-row PPSDescriptor table builds a
 * selector, a gain with its mute, and a switch from a FamilySetup record. A seven-entry
 * SetupParamDescriptor table then names, finds, applies, turns into set actions and writes back
 * those parameters. Each test gets a fresh object from SetUp, and most call Build first, because
 * naming, lookup and values all reach parameters through the sets kept at the entries' set
 * indexes. Repeated blocks are covered by a two-band table with a stride, over recording sets
 * placed directly with SetParameterSet.
 */
#include "dspbuild/param_and_meter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "config/last_lookup_error.h"
#include "config/message_buffer.h"
#include "config/name.h"
#include "control/action_interfaces.h"
#include "control/action_uap.h"
#include "dspbuild/param_set_test_doubles.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "framework/step_test_support.h"
#include "params/custom_param_parsers.h"
#include "params/pps_level_sets.h"
#include "params/pps_test_doubles.h"
#include "params/uap_accessors.h"

using param_set_doubles::MakeRecordingSet;
using pps_test::AnalogAt;
using pps_test::ListAt;
using pps_test::OnOffAt;

namespace {

// The smallest concrete family: the base leaves only GetGroupingType, and the 5 returned here is
// read back through IGroupingInfo in the grouping test.
class TestParamAndMeter : public ParamAndMeterBase {
 public:
  int32_t GetGroupingType() override { return 5; }
};
using ParamAndMeter = RCObject2<TestParamAndMeter>;

// The parameter structure of a small family: a type word, a block with a
// gain and its mute, and a switch kept out of the text.
struct FamilySetup {
  int32_t type = 1;
  float gain = -6.5f;
  uint8_t mute = 0;  // a muted gain reads as its lowest step
  // Read as one byte at its offset by the kPPSOnOff row; the kTable entry for it carries
  // kParamNotInText, so it is applied and turned into an action but never written as text.
  uint8_t hidden = 0;
  // Only the pointer sits at this offset; the kPPSString case reads it as a place in the setup
  // data.
  const char* text = "note";
};

// {kind, mask, args, set}
const PPSDescriptor kSets[] = {
    {kPPSSelector, 0x1, {offsetof(FamilySetup, type), 0, 3, 0}, 0},
    {kPPSGain, 0x3, {offsetof(FamilySetup, gain), offsetof(FamilySetup, mute), 0, 0}, 1},
    {kPPSOnOff, 0x1, {offsetof(FamilySetup, hidden), 0, 0, 0}, 2},
};

// The parser FindParameter hands back for the type entry and CreateUAPs attaches with its name;
// every other entry of kTable has none, so lookups of them yield null.
ICustomParamParser* const kTypeParser = CustomParamParserTable[kCppSigGenType];

// {keyword, set, slot, type, offset, parser, default, flags}
const SetupParamDescriptor kTable[] = {
    {"1\nTYPE\nType", 0, 0, kValueList, offsetof(FamilySetup, type), kTypeParser, nullptr, kParamSeparatorFollows},
    {"+2\nSinWave\nSINWAVE", kSetGroupLabel, 0, kValueNone, 0, nullptr, nullptr, 0},
    {"1\nGain\nGAIN", 1, 0, kValueAnalog, offsetof(FamilySetup, gain), nullptr, nullptr, kParamSeparatorFollows},
    {"-2\nMute\nMUTE", 1, 1, kValueOnOff, offsetof(FamilySetup, mute), nullptr, nullptr, 0},
    {nullptr, kSetGroupLabel, 0, kValueNone, 0, nullptr, nullptr, 0},
    {"\nHidden", 2, 0, kValueOnOff, offsetof(FamilySetup, hidden), nullptr, nullptr, kParamNotInText},
    {"3", kSetNoParameter, 0, kValueNone, 0, nullptr, "", kParamFieldWithoutValue},
};
// Must match the seven rows of kTable; every test passes it as the table count.
constexpr int32_t kTableSize = 7;

// Each call builds a new one-entry name, "Mix", which heads every expected parameter name;
// RequireStep fails the step when creation fails or leaves the name null.
Ref<IName2> ModuleName() {
  const Name::SourceEntry entries[] = {{"Mix", true}};
  Ref<IName2> name;
  RequireStep(CreateConditionalName(entries, entries + 1, &name) && name);
  return name;
}

// The control-panel name a parameter renders with.
std::string NameOf(IUserAccessibleParameter* uap) {
  // WriteText(false) gives "name=value"; a parameter that was never named cannot write and is
  // reported as "(none)".
  RCObject2WithoutDeleting<TmpMsgBufImpl> buffer(200);
  if (!uap->WriteText(false, &buffer)) return "(none)";
  std::string text = buffer.GetText();
  // Keeps the part before '=', or the whole text when there is none.
  return text.substr(0, text.find('='));
}

// Null when the set index was never filled or the slot holds no parameter, which the lookup tests
// compare against.
IUserAccessibleParameter* UapAt(ParamAndMeterBase* pm, int32_t set, int32_t slot) {
  Ref<IUserAccessibleParameter> uap;
  IProcessingParameterSet* owner = pm->ParameterSetAt(set);
  if (!owner || !owner->GetUap(slot, &uap)) return nullptr;
  return uap.get();  // the set keeps it
}

class ParamAndMeterTest : public ::testing::Test {
 protected:
  // held_ owns the object through its IGroupingInfo reference; pm is the derived view the tests
  // call.
  void SetUp() override {
    ASSERT_TRUE(CreateObject<ParamAndMeter>(NullStruct{}, &held_));
    pm = static_cast<ParamAndMeter*>(held_.get());
  }
  // All three rows of kSets have bit 0 of their mask set, so setup supplies the value of sets 0, 1
  // and 2.
  bool Build(const FamilySetup& setup) { return pm->CreateParameterSets(kSets, 3, &setup); }

  pps_test::PpsList pps_;
  Ref<IGroupingInfo> held_;
  ParamAndMeter* pm = nullptr;
};

// Defaults give type 1, gain -6.5, mute off, hidden off.
TEST_F(ParamAndMeterTest, SetsTakeTheirArgumentsFromTheTableOrTheSetupData) {
  FamilySetup setup;
  ASSERT_TRUE(Build(setup));
  EXPECT_EQ(pm->GetParameterSetCount(), 3);
  uint16_t type = 0;
  EXPECT_TRUE(GetUapListValue(pm->ParameterSetAt(0), 0, &type, 0));
  EXPECT_EQ(type, 1);
  float gain = 0;
  EXPECT_TRUE(GetUapAnalogValue(pm->ParameterSetAt(1), 0, &gain, 0));
  EXPECT_FLOAT_EQ(gain, -6.5f);
  bool on = false;
  EXPECT_TRUE(GetUapOnOffValue(pm->ParameterSetAt(1), 1, &on, 0));
  EXPECT_FALSE(on);
  EXPECT_TRUE(GetUapOnOffValue(pm->ParameterSetAt(2), 0, &on, 0));
  EXPECT_FALSE(on);

  // Flags read as one byte each at their place.
  FamilySetup muted;
  // A second object built from a record with both flag bytes set, so each byte is seen read at its
  // own offset.
  muted.mute = 1;
  muted.hidden = 1;
  Ref<IGroupingInfo> held;
  ASSERT_TRUE(CreateObject<ParamAndMeter>(NullStruct{}, &held));
  auto* other = static_cast<ParamAndMeter*>(held.get());
  ASSERT_TRUE(other->CreateParameterSets(kSets, 3, &muted));
  EXPECT_TRUE(OnOffAt(other->ParameterSetAt(1), 1)->GetValue(0));
  EXPECT_TRUE(OnOffAt(other->ParameterSetAt(2), 0)->GetValue(0));

  // The selector's range comes from the immediates 0..3.
  ListAt(pm->ParameterSetAt(0), 0)->SetIndex(9, 0, false);
  EXPECT_EQ(ListAt(pm->ParameterSetAt(0), 0)->GetIndex(0), 3);
}

TEST_F(ParamAndMeterTest, KindsOutsideTheTableAndUnreadableArgumentsFail) {
  FamilySetup setup;
  struct Case {
    const char* name;
    PPSDescriptor row;
    const void* data;
    bool ok;
  };
  // Kinds 0 and 17 lie outside 1..16; an offset with null setup data cannot be read; a text row
  // needs its argument to be an offset; a negative set index is refused. Each case gets its own
  // object, so the count is 0 or 1 from that row alone.
  const Case cases[] = {
      {"kind 0", {0, 0, {0, 0, 0, 0}, 0}, &setup, false},
      {"kind 17", {17, 0, {0, 0, 0, 0}, 0}, &setup, false},
      {"offset without setup data", {kPPSOnOff, 0x1, {0, 0, 0, 0}, 0}, nullptr, false},
      {"text as an immediate", {kPPSString, 0, {0, 0, 0, 0}, 0}, &setup, false},
      {"text at its place", {kPPSString, 0x1, {offsetof(FamilySetup, text), 0, 0, 0}, 0}, &setup, true},
      {"negative set index", {kPPSOnOff, 0, {1, 0, 0, 0}, -1}, &setup, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IGroupingInfo> held;
    ASSERT_TRUE(CreateObject<ParamAndMeter>(NullStruct{}, &held));
    auto* fresh = static_cast<ParamAndMeter*>(held.get());
    EXPECT_EQ(fresh->CreateParameterSets(&c.row, 1, c.data), c.ok);
    EXPECT_EQ(fresh->GetParameterSetCount(), c.ok ? 1 : 0);
  }
}

TEST_F(ParamAndMeterTest, AFailingRowKeepsTheSetsBeforeIt) {
  const PPSDescriptor rows[] = {
      {kPPSOnOff, 0, {1, 0, 0, 0}, 0},
      {kPPSOnOff, 0, {0, 0, 0, 0}, 1},
      {17, 0, {0, 0, 0, 0}, 2},
      {kPPSOnOff, 0, {0, 0, 0, 0}, 3},
  };
  // Masks are 0, so null setup data is fine; rows 0 and 1 are kept, kind 17 stops the walk and row
  // 3 never runs, leaving a count of 2.
  EXPECT_FALSE(pm->CreateParameterSets(rows, 4, nullptr));
  EXPECT_EQ(pm->GetParameterSetCount(), 2);
}

TEST_F(ParamAndMeterTest, FixedArgumentsOfTheGainAndRatioKinds) {
  // Whatever the table says, a gain row is -60..12 dB and a ratio row
  // carries 100 as its extra.
  const PPSDescriptor rows[] = {
      {kPPSGain, 0, {PPSFloat(0), 0, PPSFloat(99), PPSFloat(-99)}, 0},
      {kPPSRatioX, 0, {PPSFloat(2), PPSFloat(1), PPSFloat(20), PPSFloat(0.5f)}, 1},
  };
  ASSERT_TRUE(pm->CreateParameterSets(rows, 2, nullptr));
  Ref<IUAP_Analog> gain = AnalogAt(pm->ParameterSetAt(0), 0);
  ASSERT_TRUE(gain);
  // The table's max 99 and min -99 are ignored: 50 clamps to 12 and -500 to -60.
  gain->SetValue(50.0f, nullptr, 0, false);
  EXPECT_FLOAT_EQ(gain->GetValue(0), 12.0f);
  gain->SetValue(-500.0f, nullptr, 0, false);
  EXPECT_FLOAT_EQ(gain->GetValue(0), -60.0f);
  // args[1] is an immediate 0, so the mute starts off.
  EXPECT_FALSE(OnOffAt(pm->ParameterSetAt(0), 1)->GetValue(0)) << "mute from the flag argument";

  // The ratio set keeps 100 as its extra although the row's last argument is 0.5; its value 2
  // comes from args[0].
  auto* body = static_cast<ProcessingParameterSet*>(pm->ParameterSetAt(1));
  auto* ratio = dynamic_cast<ProcessingPS_RatioX*>(body);
  ASSERT_NE(ratio, nullptr);
  EXPECT_FLOAT_EQ(ratio->GetExtra(), 100.0f);
  EXPECT_FLOAT_EQ(AnalogAt(pm->ParameterSetAt(1), 0)->GetValue(0), 2.0f);
}

// Moves every set index up by a channel's offset, as the automatic mixer
// does.
class Shift final : public IndexModifier {
 public:
  explicit Shift(int32_t by) : by_(by) {}
  // With by 4, the row set indexes 0, 1 and 2 become 4, 5 and 6.
  int32_t Modify(int32_t index) const override { return index + by_; }

 private:
  int32_t by_;
};

TEST_F(ParamAndMeterTest, TheModifierPlacesSetsAndValues) {
  FamilySetup setup;
  Shift shift(4);
  ASSERT_TRUE(pm->CreateParameterSets(kSets, 3, &setup, &shift));
  // Sets at 4..6 give a count of 7 (one past the highest), while 0..3 stay empty.
  EXPECT_EQ(pm->GetParameterSetCount(), 7);
  EXPECT_EQ(pm->ParameterSetAt(0), nullptr);
  EXPECT_NE(pm->ParameterSetAt(5), nullptr);

  setup.gain = 3.0f;
  // The same modifier must be passed so the gain entry's set 1 reaches index 5; without it the
  // unmodified indexes 0..2 are empty.
  ASSERT_TRUE(pm->SetParameterValues(kTable, kTableSize, &setup, &shift));
  EXPECT_FLOAT_EQ(AnalogAt(pm->ParameterSetAt(5), 0)->GetValue(0), 3.0f);
  // Without it the values go to indexes never filled.
  EXPECT_FALSE(pm->SetParameterValues(kTable, kTableSize, &setup));
}

TEST_F(ParamAndMeterTest, PathsFindParametersByAnyFormOfEachElement) {
  ASSERT_TRUE(Build(FamilySetup{}));
  struct Case {
    const char* path;
    int32_t set;  // -1: not found
    int32_t slot;
  };
  // Each element matches any form of its entry, and a start of one ("T", "Typ", "S>M"); spaces and
  // '.' separate too. "Gain" fails because it lies inside the group, "2" names only the group, "3"
  // is the entry without a parameter, "1>1" and "2>3" name nothing. "Hidden" is found at the top
  // because the closer ended the group. "" gives the first entry.
  const Case cases[] = {
      {"", 0, 0},           {"1", 0, 0},         {"T", 0, 0},           {"Typ", 0, 0},
      {"TYPE", 0, 0},       {"2>1", 1, 0},       {"SinWave>Gain", 1, 0}, {"SINWAVE > 2", 1, 1},
      {"S>M", 1, 1},        {"2 . Mute", 1, 1},  {"Hidden", 2, 0},      {"1>1", -1, 0},
      {"2", -1, 0},         {"3", -1, 0},        {"2>3", -1, 0},        {"Gain", -1, 0},
      {"X", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared so that kLookupOutOfRange can only come from this call.
    SetLastLookupError(0);
    Ref<IUserAccessibleParameter> uap;
    // Preloaded with a time parser: a miss must leave it as it is, a hit replaces it, with null
    // for entries that have no parser.
    Ref<ICustomParamParser> parser(CustomParamParserTable[kCppTime]);
    bool found = pm->FindParameter(c.path, kTable, kTableSize, &parser, &uap);
    EXPECT_EQ(found, c.set >= 0);
    if (c.set < 0) {
      EXPECT_EQ(GetLastLookupError(), kLookupOutOfRange);
      EXPECT_FALSE(uap);
      EXPECT_EQ(parser.get(), CustomParamParserTable[kCppTime]) << "untouched";
      continue;
    }
    EXPECT_EQ(uap.get(), UapAt(pm, c.set, c.slot));
    EXPECT_EQ(parser.get(), c.set == 0 ? kTypeParser : nullptr);
  }
}

TEST_F(ParamAndMeterTest, AnEntryWhoseSetWasNeverMadeIsNotFound) {
  const PPSDescriptor onlyFirst[] = {kSets[0]};
  const FamilySetup setup;
  // Only set 0 exists, so entries of sets 1 and 2 are not found although the table lists them.
  ASSERT_TRUE(pm->CreateParameterSets(onlyFirst, 1, &setup));
  Ref<IUserAccessibleParameter> uap;
  EXPECT_TRUE(pm->FindParameter("1", kTable, kTableSize, nullptr, &uap));
  EXPECT_FALSE(pm->FindParameter("2>1", kTable, kTableSize, nullptr, &uap));
  EXPECT_FALSE(pm->FindParameter("Hidden", kTable, kTableSize, nullptr, &uap));
}

TEST_F(ParamAndMeterTest, NamesFollowTheFirstFormsOfGroupsAndEntries) {
  ASSERT_TRUE(Build(FamilySetup{}));
  struct Case {
    const char* prefix;
    const char* type;
    const char* gain;
    const char* mute;
    const char* hidden;
  };
  // Names are the module name, the optional prefix, then the group's and entry's first forms; the
  // hidden entry's empty first form leaves just "Mix>".
  const Case cases[] = {
      {nullptr, "Mix>1", "Mix>2>1", "Mix>2>2", "Mix>"},
      {"P", "Mix>P>1", "Mix>P>2>1", "Mix>P>2>2", "Mix>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix ? c.prefix : "no prefix");
    // The second case names the same parameters again with prefix "P", and the new names are the
    // ones read back.
    ASSERT_TRUE(pm->CreateUAPs(ModuleName().get(), c.prefix, kTable, kTableSize));
    EXPECT_EQ(NameOf(UapAt(pm, 0, 0)), c.type);
    EXPECT_EQ(NameOf(UapAt(pm, 1, 0)), c.gain);
    EXPECT_EQ(NameOf(UapAt(pm, 1, 1)), c.mute);
    EXPECT_EQ(NameOf(UapAt(pm, 2, 0)), c.hidden);
  }
  // The type entry's parser came with the name: index 1 is written as "2".
  RCObject2WithoutDeleting<TmpMsgBufImpl> buffer(50);
  // true writes the value alone, through the type entry's parser.
  ASSERT_TRUE(UapAt(pm, 0, 0)->WriteText(true, &buffer));
  EXPECT_STREQ(buffer.GetText(), "2");
}

TEST_F(ParamAndMeterTest, NamingFailures) {
  ASSERT_TRUE(Build(FamilySetup{}));
  // A closer with no group open, an entry whose set 7 was never made, and slot 4 of set 0, which
  // is empty.
  const SetupParamDescriptor closerFirst[] = {{nullptr, kSetGroupLabel, 0, kValueNone, 0, nullptr, nullptr, 0}};
  const SetupParamDescriptor missingSet[] = {{"1", 7, 0, kValueAnalog, 0, nullptr, nullptr, 0}};
  const SetupParamDescriptor missingSlot[] = {{"1", 0, 4, kValueList, 0, nullptr, nullptr, 0}};
  struct Case {
    const char* name;
    const SetupParamDescriptor* table;
    const char* prefix;
  };
  const Case cases[] = {
      {"closer without a group", closerFirst, nullptr},
      {"set never made", missingSet, nullptr},
      {"empty slot", missingSlot, "P"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each table is one row long.
    EXPECT_FALSE(pm->CreateUAPs(ModuleName().get(), c.prefix, c.table, 1));
  }
  // With a prefix the closer pops it: the prefix is a group of its own.
  EXPECT_TRUE(pm->CreateUAPs(ModuleName().get(), "P", closerFirst, 1));
}

// A repeated band: two entries per band, each band one set further on.
struct Band {
  // band[1] sits sizeof(Band) bytes after band[0]; the stride rows step offsets by that amount.
  float freq;
  float gain;
};
struct Bands {
  Band band[2];
};
const SetupParamDescriptor kBandTable[] = {
    {"1\nFREQ", 0, 0, kValueAnalog, offsetof(Band, freq), nullptr, nullptr, kParamSeparatorFollows},
    {"+2\nMore", kSetGroupLabel, 0, kValueNone, 0, nullptr, nullptr, 0},
    {"-\nLEVEL", 0, 1, kValueAnalog, offsetof(Band, gain), nullptr, nullptr, 0},
    {nullptr, kSetGroupLabel, 0, kValueNone, 0, nullptr, nullptr, 0},
};
// Parallel to kBandTable: each parameter row steps one set and one Band per channel, the group
// rows step nothing.
const SetupParamStride kBandStride[] = {
    {nullptr, 1, 0, 0, sizeof(Band), nullptr, nullptr, 0},
    {nullptr, 0, 0, 0, 0, nullptr, nullptr, 0},
    {nullptr, 1, 0, 0, sizeof(Band), nullptr, nullptr, 0},
    {nullptr, 0, 0, 0, 0, nullptr, nullptr, 0},
};

TEST_F(ParamAndMeterTest, ChannelsUseTheirStrideForSetsSlotsAndValues) {
  // Two band sets of two analog parameters each.
  std::vector<Ref<param_set_doubles::RecordingSet>> bands;
  // Two recording sets, each with two linear analog parameters 0..100 in 0.5 steps, placed
  // straight at indexes 0 and 1 without a PPS table.
  for (int32_t set = 0; set < 2; ++set) {
    bands.push_back(MakeRecordingSet(nullptr));
    for (int32_t slot = 0; slot < 2; ++slot) {
      Ref<IUAP_Analog> uap;
      ASSERT_TRUE(CreateUapAnalogLinear(0, 0, 100, 0.5f, 0, &uap));
      bands[set]->uaps.push_back(uap);
    }
    ASSERT_TRUE(pm->SetParameterSet(set, bands[set].get()));
  }

  // Channel 1 maps entry set 0 to set 1, so only set 1 is named; the ">2" prefix supplies the "2"
  // in "Mix>2>1".
  ASSERT_TRUE(pm->CreateChannelUAPs(ModuleName().get(), ">2", kBandTable, 4, 1, kBandStride));
  EXPECT_EQ(NameOf(UapAt(pm, 1, 0)), "Mix>2>1");
  EXPECT_EQ(NameOf(UapAt(pm, 1, 1)), "Mix>2>2") << "an empty first form takes the group's path";
  EXPECT_EQ(NameOf(UapAt(pm, 0, 0)), "(none)") << "band 0 was not named";

  Bands values{{{10, 20}, {30, 40}}};
  // Channel 1 reads band[1], so set 1 gets 30 and 40 while set 0 keeps its initial 0.
  ASSERT_TRUE(pm->SetParameterValues(kBandTable, 4, &values, nullptr, 1, kBandStride));
  EXPECT_FLOAT_EQ(AnalogAt(pm->ParameterSetAt(1), 0)->GetValue(0), 30);
  EXPECT_FLOAT_EQ(AnalogAt(pm->ParameterSetAt(1), 1)->GetValue(0), 40);
  EXPECT_FLOAT_EQ(AnalogAt(pm->ParameterSetAt(0), 0)->GetValue(0), 0);

  Ref<IUserAccessibleParameter> uap;
  // The same table finds set 1 on channel 1 and set 0 on channel 0.
  ASSERT_TRUE(pm->FindParameter("More>LEVEL", kBandTable, 4, nullptr, &uap, 1, kBandStride));
  EXPECT_EQ(uap.get(), UapAt(pm, 1, 1));
  ASSERT_TRUE(pm->FindParameter("1", kBandTable, 4, nullptr, &uap, 0, kBandStride));
  EXPECT_EQ(uap.get(), UapAt(pm, 0, 0));

  SetupTextRecorder writer;
  ASSERT_TRUE(pm->WriteParameterValues(kBandTable, 4, &writer, 1, kBandStride));
  // FREQ carries kParamSeparatorFollows, hence flags 8; LEVEL gets 0.
  EXPECT_EQ(writer.calls, (std::vector<std::string>{"text 8 30.0", "text 0 40.0"}));

  // A closer with no group of the channel's own open.
  const SetupParamDescriptor stray[] = {{nullptr, kSetGroupLabel, 0, kValueNone, 0, nullptr, nullptr, 0}};
  // Without a stride the channel is ignored; the ">2" prefix is never closed, so a closer finds no
  // group of the channel's own to end.
  EXPECT_FALSE(pm->CreateChannelUAPs(ModuleName().get(), ">2", stray, 1, 0, nullptr));
}

TEST_F(ParamAndMeterTest, ValuesAndSetActionsIncludeEntriesKeptOutOfTheText) {
  ASSERT_TRUE(Build(FamilySetup{}));
  FamilySetup changed;
  changed.type = 0x10002;  // only the low 16 bits are an index
  changed.gain = 4.0f;
  changed.hidden = 1;

  Ref<IAction> actions[4];
  int32_t filled = -1;
  // Four entries have values: type, gain, mute and hidden, the last despite kParamNotInText; the
  // group labels and the entry without a parameter make no action.
  ASSERT_TRUE(pm->CreateSetActions(kTable, kTableSize, &changed, actions, 4, 0, nullptr, &filled));
  EXPECT_EQ(filled, 4);
  std::vector<IAction*> range;
  ASSERT_TRUE(MakeArrayRange(actions, filled, &range));
  // The range holds the raw pointers in array order; the array keeps the references.
  ASSERT_EQ(range, (std::vector<IAction*>{actions[0].get(), actions[1].get(), actions[2].get(), actions[3].get()}));
  // A list entry yields a list set action, an analog entry an absolute action, an on/off entry a
  // set action.
  auto* type = dynamic_cast<ActionListSet*>(range[0]);
  auto* gain = dynamic_cast<ActionAbs*>(range[1]);
  auto* mute = dynamic_cast<ActionSet*>(range[2]);
  auto* hidden = dynamic_cast<ActionSet*>(range[3]);
  ASSERT_TRUE(type && gain && mute && hidden);
  EXPECT_EQ(type->GetItem(), 2) << "only the low 16 bits are an index";
  EXPECT_EQ(type->GetBoundParameter(), UapAt(pm, 0, 0));
  EXPECT_FLOAT_EQ(gain->GetValue(), 4.0f);
  EXPECT_EQ(gain->GetBoundParameter(), UapAt(pm, 1, 0));
  EXPECT_FALSE(mute->GetValue());
  EXPECT_EQ(mute->GetBoundParameter(), UapAt(pm, 1, 1));
  EXPECT_TRUE(hidden->GetValue());
  EXPECT_EQ(hidden->GetBoundParameter(), UapAt(pm, 2, 0));

  // The same record applied directly gives the same values, hidden switch included.
  ASSERT_TRUE(pm->SetParameterValues(kTable, kTableSize, &changed));
  EXPECT_EQ(ListAt(pm->ParameterSetAt(0), 0)->GetIndex(0), 2);
  EXPECT_FLOAT_EQ(AnalogAt(pm->ParameterSetAt(1), 0)->GetValue(0), 4.0f);
  EXPECT_TRUE(OnOffAt(pm->ParameterSetAt(2), 0)->GetValue(0));

  Ref<IAction> tooFew[3];
  // Capacity 3 fails at the fourth action; filled still reports the three made.
  EXPECT_FALSE(pm->CreateSetActions(kTable, kTableSize, &changed, tooFew, 3, 0, nullptr, &filled));
  EXPECT_EQ(filled, 3);

  // A value type the table cannot have stops the walk.
  SetupParamDescriptor odd[] = {kTable[0]};
  // 7 is none of the value types the table uses, so applying and making actions both fail.
  odd[0].valueType = 7;
  EXPECT_FALSE(pm->SetParameterValues(odd, 1, &changed));
  EXPECT_FALSE(pm->CreateSetActions(odd, 1, &changed, tooFew, 3));
}

TEST_F(ParamAndMeterTest, WritesTheValueTextsOfTheEntriesInTheText) {
  ASSERT_TRUE(Build(FamilySetup{}));
  ASSERT_TRUE(pm->CreateUAPs(ModuleName().get(), nullptr, kTable, kTableSize));
  SetupTextRecorder writer;
  ASSERT_TRUE(pm->WriteParameterValues(kTable, kTableSize, &writer));
  // Type writes "2" through its parser, gain -6.5, mute "F"; hidden is left out; the entry without
  // a parameter writes an empty text. Type and gain carry the separator flag 8.
  EXPECT_EQ(writer.calls, (std::vector<std::string>{"text 8 2", "text 8 -6.5", "text 0 F", "text 0 "}));

  // A writer refusing call failAt ends the walk there, so exactly failAt + 1 calls are made.
  for (int32_t failAt = 0; failAt < 4; ++failAt) {
    SetupTextRecorder refusing;
    refusing.failAt = failAt;
    EXPECT_FALSE(pm->WriteParameterValues(kTable, kTableSize, &refusing));
    EXPECT_EQ(refusing.calls.size(), static_cast<size_t>(failAt + 1));
  }
}

TEST_F(ParamAndMeterTest, ALongTextIsWrittenWhole) {
  // A 300-character text is written in quotes and in one piece.
  const std::string longText(300, 'x');
  struct TextSetup {
    const char* text;
  } setup{longText.c_str()};
  const PPSDescriptor rows[] = {{kPPSString, 0x1, {offsetof(TextSetup, text), 0, 0, 0}, 0}};
  ASSERT_TRUE(pm->CreateParameterSets(rows, 1, &setup));
  // kValueNone here: the entry's text comes from the string set, not from a value in a record.
  const SetupParamDescriptor table[] = {{"1\nNAME", 0, 0, kValueNone, 0, nullptr, nullptr, 0}};
  ASSERT_TRUE(pm->CreateUAPs(ModuleName().get(), nullptr, table, 1));
  SetupTextRecorder writer;
  ASSERT_TRUE(pm->WriteParameterValues(table, 1, &writer));
  EXPECT_EQ(writer.calls, (std::vector<std::string>{"text 0 \"" + longText + "\""}));
}

TEST_F(ParamAndMeterTest, GroupingMembersAreEveryParameterInSetOrder) {
  ASSERT_TRUE(Build(FamilySetup{}));
  Ref<IGroupingInfo> info(static_cast<IGroupingInfo*>(pm));
  EXPECT_EQ(info->GetGroupingType(), 5);
  Ref<IEnumXXX<IUserAccessibleParameter>> members;
  ASSERT_TRUE(info->EnumGroupingMembers(&members));
  std::vector<IUserAccessibleParameter*> seen;
  Ref<IUserAccessibleParameter> uap;
  while (members->Next(1, &uap, nullptr) == S_OK) seen.push_back(uap.get());
  // Every parameter of sets 0, 1 and 2, slots in order within each set.
  EXPECT_EQ(seen, (std::vector<IUserAccessibleParameter*>{UapAt(pm, 0, 0), UapAt(pm, 1, 0), UapAt(pm, 1, 1),
                                                          UapAt(pm, 2, 0)}));

  std::vector<std::string> log;
  auto stubborn = MakeRecordingSet(&log);
  stubborn->enumerable = false;
  // A set that cannot enumerate at index 5 makes the whole enumeration fail.
  ASSERT_TRUE(pm->SetParameterSet(5, stubborn.get()));
  EXPECT_FALSE(info->EnumGroupingMembers(&members));
}

TEST_F(ParamAndMeterTest, UpdatesAndFeedbackResetsReachEverySetPresent) {
  std::vector<std::string> log;
  auto a = MakeRecordingSet(&log, "a");
  auto b = MakeRecordingSet(&log, "b");
  ASSERT_TRUE(pm->SetParameterSet(0, a.get()));
  // Index 1 is left empty; the count is still one past the highest, 3.
  ASSERT_TRUE(pm->SetParameterSet(2, b.get()));
  EXPECT_EQ(pm->GetParameterSetCount(), 3);
  EXPECT_TRUE(pm->UpdateAllParameters());
  // Each set queues its update and then reports all changed, in index order; the empty index 1 is
  // passed over.
  EXPECT_EQ(log, (std::vector<std::string>{"a.QueueUpdate", "a.NotifyAllChanged", "b.QueueUpdate",
                                           "b.NotifyAllChanged"}));
  log.clear();
  EXPECT_TRUE(pm->ResetFeedbackMessage(2));
  // An empty index and one past the end both fail, and neither touches a set.
  EXPECT_FALSE(pm->ResetFeedbackMessage(1));
  EXPECT_FALSE(pm->ResetFeedbackMessage(3));
  // Only set b receives the reset.
  EXPECT_EQ(log, std::vector<std::string>{"b.SetFeedbackMessageAll 1 none"});
}

}  // namespace
