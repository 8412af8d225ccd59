// Level, switch and single-value parameter sets: ranges and steps, the gain's
// companion, the input-trait coupling and the delay tap's marks.

#include "params/pps_level_sets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "control/action_uap.h"
#include "control/message_formatter.h"
#include "params/param_actions.h"
#include "params/pps_creators.h"
#include "params/pps_test_doubles.h"
#include "params/uap_test_doubles.h"

namespace {

using namespace pps_test;
using namespace uap_test;

using Maker = std::function<bool(Ref<IProcessingParameterSet>*)>;

// Every analog parameter a set of this file makes: where it sits, its range
// and resolution, and what its lowest step reads (the off value where it has
// one).
TEST(PpsLevelSets, AnalogRangesAndResolutions) {
  struct Case {
    const char* what;
    Maker make;
    int32_t slot;
    float initial;
    float min;
    float max;
    float resolution;
    float lowest;
  };
  // Wraps any of the nine four-argument creators in a Maker with the same setup (value 1.5, range
  // -10..20, resolution 0.5), so the nine analog-class rows expect identical numbers.
  auto inxs = [](auto creator) {
    return [creator](Ref<IProcessingParameterSet>* out) {
      return creator(1.5f, -10.0f, 20.0f, 0.5f, out);
    };
  };
  const Case cases[] = {
      {"threshold", inxs(CreateProcessingPS_Threshold), 0, 1.5f, -10, 20, 0.5f, -10},
      {"level", inxs(CreateProcessingPS_Level), 0, 1.5f, -10, 20, 0.5f, -10},
      {"comp ratio", inxs(CreateProcessingPS_CompRatio), 0, 1.5f, -10, 20, 0.5f, -10},
      {"attack", inxs(CreateProcessingPS_Attack), 0, 1.5f, -10, 20, 0.5f, -10},
      {"decay", inxs(CreateProcessingPS_Decay), 0, 1.5f, -10, 20, 0.5f, -10},
      {"release", inxs(CreateProcessingPS_Release), 0, 1.5f, -10, 20, 0.5f, -10},
      {"range", inxs(CreateProcessingPS_Range), 0, 1.5f, -10, 20, 0.5f, -10},
      {"hold", inxs(CreateProcessingPS_Hold), 0, 1.5f, -10, 20, 0.5f, -10},
      {"freq", inxs(CreateProcessingPS_Freq), 0, 1.5f, -10, 20, 0.5f, -10},
      {"ratio x",
       [](Ref<IProcessingParameterSet>* out) {
         // The extra value 100 comes first; the other five arguments match what inxs passes.
         return CreateProcessingPS_RatioX(100.0f, 1.5f, -10.0f, 20.0f, 0.5f, out);
       },
       0, 1.5f, -10, 20, 0.5f, -10},
      {"graphic-EQ band",
       [](Ref<IProcessingParameterSet>* out) {
         // Centre frequency 1000, then the gain 3; the -15..15 range and 0.1 step come from the
         // set itself, not from these arguments.
         return CreateProcessingPS_GraphicEQBand(1000.0f, 3.0f, out);
       },
       0, 3.0f, -15, 15, 0.1f, -15},
      {"dBu level",
       [](Ref<IProcessingParameterSet>* out) { return CreateProcessingPS_dBu(-6.0f, false, out); },
       0, -6.0f, -60, 12, 0.1f, -999},
      {"gain without off",
       [](Ref<IProcessingParameterSet>* out) {
         // The arguments go value, mute, max, min, withOff; without off the lowest step reads min,
         // so -60 here, while the next row's withOff true makes it -999.
         return CreateProcessingPS_Gain(-3.0f, false, 12.0f, -60.0f, false, out);
       },
       0, -3.0f, -60, 12, 0.1f, -60},
      {"gain with off",
       [](Ref<IProcessingParameterSet>* out) {
         return CreateProcessingPS_Gain(-3.0f, false, 6.0f, -40.0f, true, out);
       },
       0, -3.0f, -40, 6, 0.1f, -999},
      {"delay time",
       [](Ref<IProcessingParameterSet>* out) {
         // A 0.25 s delay with the bypass off; the delay sits in slot 0 and the bypass in slot 1.
         return CreateProcessingPS_DelayTap(0.25f, false, out);
       },
       0, 0.25f, 0, 3, 0.001f, 0},
      {"input gain",
       [](Ref<IProcessingParameterSet>* out) {
         // The input trait puts its switch in slot 0 and its gain in slot 1, so this row reads
         // slot 1, a 0..64 dB range in whole-dB steps.
         return CreateProcessingPS_InputTrait(false, 10.0f, out);
       },
       1, 10.0f, 0, 64, 1.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before set so it outlives it; its destructor clears whatever the case queued.
    PpsList pps;
    Ref<IProcessingParameterSet> set;
    ASSERT_TRUE(c.make(&set));
    Ref<IUAP_Analog> p = AnalogAt(set.get(), c.slot);
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->GetValue(0), c.initial);

    // 1e6 is above every max in the table, so the value clamps to max and the step reads the top
    // step 0xFFFF.
    p->SetValue(1e6f, nullptr, 0, false);
    EXPECT_FLOAT_EQ(p->GetValue(0), c.max);
    EXPECT_EQ(p->GetStep(), 0xFFFF);
    // -1e6 is below every min, so the parameter lands on step 0, which reads the off value -999
    // for the dBu and gain-with-off rows and min elsewhere.
    p->SetValue(-1e6f, nullptr, 0, false);
    EXPECT_FLOAT_EQ(p->GetValue(0), c.lowest);
    EXPECT_EQ(p->GetStep(), 0);
    // Only the rows whose lowest differs from min have an off value; e.g. dBu reads -999 against a
    // min of -60, so IsOff is true there and false for threshold.
    EXPECT_EQ(p->IsOff(false), c.lowest != c.min) << "only an off value counts as off";

    // One step up from min by sign: threshold goes -10 to -9.5, delay time 0 to 0.001; the
    // tolerance is a thousandth of a step.
    p->SetValue(c.min, nullptr, 0, false);
    EXPECT_TRUE(p->StepBySign(MakeControl(1, 0.0f).get(), 1.0f, false));
    EXPECT_NEAR(p->GetValue(0), c.min + c.resolution, c.resolution * 1e-3f);
  }
}

TEST(PpsLevelSets, SwitchesAndSelectors) {
  struct Case {
    const char* what;
    Maker make;
    bool on;
  };
  const Case switches[] = {
      {"on/off on", [](auto* out) { return CreateProcessingPS_OnOff(true, out); }, true},
      {"on/off off", [](auto* out) { return CreateProcessingPS_OnOff(false, out); }, false},
      {"no-effect on", [](auto* out) { return CreateProcessingPS_NoEffectOnOff(true, out); }, true},
  };
  for (const Case& c : switches) {
    SCOPED_TRACE(c.what);
    Ref<IProcessingParameterSet> set;
    ASSERT_TRUE(c.make(&set));
    Ref<IUAP_OnOff> p = OnOffAt(set.get(), 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetValue(0), c.on);
    // A single switch set fills only slot 0; GetUap also accepts a null out and still reports
    // whether the slot is filled.
    EXPECT_FALSE(set->GetUap(1, nullptr));
  }

  // Both flag values are run because the flag must not change the set: each pass expects the same
  // clamping.
  for (bool flag : {false, true}) {
    SCOPED_TRACE(flag ? "selector flag true" : "selector flag false");
    Ref<IProcessingParameterSet> set;
    // Index 2 inside the range 1..5.
    ASSERT_TRUE(CreateProcessingPS_Selector(2, 1, 5, flag, &set));
    Ref<IUAP_List> p = ListAt(set.get(), 0);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->IsSelector());
    EXPECT_EQ(p->GetIndex(0), 2);
    // 9 clamps to the max 5 and, next, 0 clamps to the min 1.
    p->SetIndex(9, 0, false);
    EXPECT_EQ(p->GetIndex(0), 5);
    p->SetIndex(0, 0, false);
    EXPECT_EQ(p->GetIndex(0), 1);
  }
}

TEST(PpsLevelSets, ConstructionArgumentsStayWithTheSet) {
  Ref<IProcessingParameterSet> band;
  ASSERT_TRUE(CreateProcessingPS_GraphicEQBand(1250.0f, 0.0f, &band));
  // The static_cast holds because each creator makes exactly the class it is named after.
  EXPECT_FLOAT_EQ(static_cast<ProcessingPS_GraphicEQBand*>(band.get())->GetCentreFrequency(),
                  1250.0f);
  Ref<IProcessingParameterSet> ratio;
  ASSERT_TRUE(CreateProcessingPS_RatioX(100.0f, 2.0f, 1.0f, 10.0f, 0.1f, &ratio));
  EXPECT_FLOAT_EQ(static_cast<ProcessingPS_RatioX*>(ratio.get())->GetExtra(), 100.0f);
}

TEST(PpsLevelSets, GainAndMuteAreCompanions) {
  PpsList pps;
  Ref<IProcessingParameterSet> set;
  ASSERT_TRUE(CreateProcessingPS_Gain(-3.0f, false, 12.0f, -60.0f, false, &set));
  Ref<IUAP_Analog> gain = AnalogAt(set.get(), 0);
  Ref<IUAP_OnOff> mute = OnOffAt(set.get(), 1);
  ASSERT_TRUE(gain && mute);
  EXPECT_FALSE(mute->GetValue(0));

  // Without an off value the muted gain reads -60, the lowest step of its -60..12 range.
  mute->SetValue(true, 0, false);
  EXPECT_EQ(gain->GetStep(), 0) << "a muted gain reads as its lowest step";
  EXPECT_FLOAT_EQ(gain->GetValue(0), -60.0f);
  mute->SetValue(false, 0, false);
  // Unmuting gives back the -3 that was held, so muting never overwrote the stored gain.
  EXPECT_FLOAT_EQ(gain->GetValue(0), -3.0f);
  // Two mute changes still give one entry: a set that is already queued stays in the list once.
  EXPECT_EQ(pps.Pass(), 1);

  // Asking the mute for its listener object yields the action that follows
  // the control on the gain; the gain's own slot gives none.
  Ref<IUnknown> object;
  ASSERT_TRUE(mute->QueryListenerObject(&object));
  // The action is reached through IAction and Action before its concrete type is checked.
  auto* action = static_cast<Action*>(static_cast<IAction*>(object.get()));
  EXPECT_NE(dynamic_cast<ActionAnalog_WithoutAction*>(action), nullptr);
  EXPECT_EQ(static_cast<ActionUAP*>(action)->GetBoundParameter(),
            static_cast<IUserAccessibleParameter*>(gain.get()));
  object = nullptr;
  EXPECT_FALSE(gain->QueryListenerObject(&object));
  // Asked directly with cookie 0, the gain's slot, the set offers no object; only the mute's query
  // yields the action.
  EXPECT_FALSE(static_cast<IChangeNotification*>(static_cast<ProcessingPS_Gain*>(set.get()))
                   ->QueryObject(0, &object));

  // The companion formatter is kept (and the one it replaces let go).
  Ref<IMessageFormatter> first;
  Ref<IMessageFormatter> second;
  // Both formatters are built over the same gain and mute, so the second SetCompanion swaps in an
  // equivalent one.
  ASSERT_TRUE(CreateMessageFormatterGain(gain.get(), mute.get(), &first));
  ASSERT_TRUE(CreateMessageFormatterGain(gain.get(), mute.get(), &second));
  set->SetCompanion(first.get());
  set->SetCompanion(second.get());
}

struct Step {
  enum Kind { kSwitch, kGain, kRenotifySwitch } kind;
  float value;
};

TEST(PpsLevelSets, InputTraitCouplesGainAndSwitch) {
  struct Case {
    const char* what;
    bool on;
    float gain;
    std::vector<Step> steps;
    bool expectOn;
    float expectGain;
  };
  // Trace of the fourth row: the first switch-on only records; the switch-off moves the untouched
  // gain to 24, and that move makes the gain report, so the last switch-on leaves it at 24.
  const Case cases[] = {
      {"a first switch-on only records, taking 42 as the gain", false, 10.0f,
       {{Step::kSwitch, 1}}, true, 10.0f},
      {"then a switch-off lowers the gain to 24", false, 10.0f,
       {{Step::kSwitch, 1}, {Step::kSwitch, 0}}, false, 24.0f},
      {"a switch-on after a recorded off raises the gain to 42", true, 10.0f,
       {{Step::kSwitch, 0}, {Step::kSwitch, 1}}, true, 42.0f},
      {"the gain the set moved itself counts as touched", false, 10.0f,
       {{Step::kSwitch, 1}, {Step::kSwitch, 0}, {Step::kSwitch, 1}}, true, 24.0f},
      {"gain 30 switches on", true, 10.0f, {{Step::kSwitch, 0}, {Step::kGain, 30}}, true, 30.0f},
      {"gain 24 switches off again", true, 10.0f,
       {{Step::kSwitch, 0}, {Step::kGain, 30}, {Step::kGain, 24}}, false, 24.0f},
      {"a first gain change only records", false, 10.0f, {{Step::kGain, 30}}, false, 30.0f},
      {"once the gain has reported, switching on leaves it", false, 10.0f,
       {{Step::kGain, 12}, {Step::kSwitch, 1}}, true, 12.0f},
      {"nor does switching off", false, 10.0f,
       {{Step::kGain, 40}, {Step::kGain, 50}, {Step::kSwitch, 0}}, false, 50.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PpsList pps;
    Ref<IProcessingParameterSet> set;
    ASSERT_TRUE(CreateProcessingPS_InputTrait(c.on, c.gain, &set));
    Ref<IUAP_OnOff> on = OnOffAt(set.get(), 0);
    Ref<IUAP_Analog> gain = AnalogAt(set.get(), 1);
    ASSERT_TRUE(on && gain);
    EXPECT_EQ(on->GetValue(0), c.on);
    for (const Step& s : c.steps) {
      // A non-zero value means on.
      if (s.kind == Step::kSwitch) on->SetValue(s.value != 0, 0, false);
      if (s.kind == Step::kGain) gain->SetValue(s.value, nullptr, 0, false);
    }
    EXPECT_EQ(on->GetValue(0), c.expectOn);
    EXPECT_FLOAT_EQ(gain->GetValue(0), c.expectGain);
    // However many steps a row has, the set is queued once, because a queued set keeps its place
    // in the list.
    EXPECT_EQ(pps.Pass(), 1) << "every change queued the set";
  }
}

TEST(PpsLevelSets, InputTraitIgnoresASwitchThatDidNotMove) {
  PpsList pps;
  Ref<IProcessingParameterSet> set;
  ASSERT_TRUE(CreateProcessingPS_InputTrait(false, 10.0f, &set));
  Ref<IUAP_OnOff> on = OnOffAt(set.get(), 0);
  on->SetValue(true, 0, false);
  EXPECT_EQ(pps.Pass(), 1);
  // The earlier Pass emptied the list, so an empty list here shows the repeated report of an
  // unmoved switch queued nothing.
  on->NotifyChanged(kUapChangeCommitted);
  EXPECT_FALSE(pps.list->HasEntries()) << "the same state is not queued again";

  IChangeNotification* face = static_cast<ProcessingPS_InputTrait*>(set.get());
  // Cookie 2 names no slot of this set, which uses only 0 and 1; the call returns false and queues
  // nothing.
  EXPECT_FALSE(face->OnChanged(2, kUapChangeCommitted));
  EXPECT_FALSE(pps.list->HasEntries());
}

TEST(PpsLevelSets, DelayTapMarksCommittedChangesAndIgnoresPendingOnes) {
  PpsList pps;
  Ref<IProcessingParameterSet> set;
  ASSERT_TRUE(CreateProcessingPS_DelayTap(0.5f, true, &set));
  auto* tap = static_cast<ProcessingPS_DelayTap*>(set.get());
  // Init marks both slots as changed; slot 2 is out of range and reads false.
  EXPECT_TRUE(tap->IsChanged(0));
  EXPECT_TRUE(tap->IsChanged(1));
  EXPECT_FALSE(tap->IsChanged(2));
  // The bypass took the true passed at creation.
  EXPECT_TRUE(OnOffAt(set.get(), 1)->GetValue(0));

  Ref<IUAP_Analog> delay = AnalogAt(set.get(), 0);
  // The last argument true makes this a pending change, which the tap neither marks nor queues.
  delay->SetValue(1.0f, nullptr, 0, true);
  EXPECT_FALSE(pps.list->HasEntries()) << "a pending change is not queued";
  IChangeNotification* face = tap;
  EXPECT_FALSE(face->OnChanged(0, kUapChangePending));
  // The same value committed this time is queued once.
  delay->SetValue(1.0f, nullptr, 0, false);
  EXPECT_EQ(pps.Pass(), 1);
  // Ignored pending changes leave no pending bit in the flags the base ORs together.
  EXPECT_EQ(tap->GetPendingChangeFlags() & kUapChangePending, 0);
}

// Whatever the set, releasing it while an outsider keeps one of its
// parameters leaves that parameter with no listener pointing at freed
// memory; the sanitizers see it if one stays.
TEST(PpsLevelSets, ReleasedSetsLeaveTheirParametersFree) {
  // One maker for each layout: two coupled parameters, a gain with mute, a level with mute, a
  // delay with bypass, and single-slot sets.
  const Maker makers[] = {
      [](auto* out) { return CreateProcessingPS_InputTrait(true, 30.0f, out); },
      [](auto* out) { return CreateProcessingPS_Gain(0.0f, false, 12.0f, -60.0f, true, out); },
      [](auto* out) { return CreateProcessingPS_dBu(0.0f, true, out); },
      [](auto* out) { return CreateProcessingPS_DelayTap(0.1f, false, out); },
      [](auto* out) { return CreateProcessingPS_GraphicEQBand(100.0f, 1.0f, out); },
      [](auto* out) { return CreateProcessingPS_OnOff(false, out); },
      [](auto* out) { return CreateProcessingPS_Selector(0, 0, 3, true, out); },
      [](auto* out) { return CreateProcessingPS_Attack(0.01f, 0.0f, 1.0f, 0.001f, out); },
  };
  for (std::size_t i = 0; i < std::size(makers); ++i) {
    SCOPED_TRACE(i);
    // Two slots cover every set here; for single-slot sets GetUap fails on slot 1, and nothing is
    // kept from it.
    ExpectReleasedSetLeavesNoListener(makers[i], 2);
  }
}

}  // namespace
