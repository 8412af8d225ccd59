// Crossover band sets: which edges a band has, the parameter ranges, the
// changed marks and the display messages of a band.

#include "params/pps_crossover_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/step_test_support.h"
#include "params/pps_creators.h"
#include "params/pps_test_doubles.h"
#include "params/uap_test_doubles.h"

namespace {

using namespace pps_test;
using namespace uap_test;
using namespace ProcessingPS_Crossover;

// The cast holds for every set made by CreateProcessingPS_CrossoverBand, since all three band
// classes derive from _Base.
_Base* Band(const Ref<IProcessingParameterSet>& set) { return static_cast<_Base*>(set.get()); }

// The defaults are high-pass 500 Hz type 3, gain -6 dB, unmuted, low-pass 2000 Hz type 12 and aux
// on. They sit inside every range, so the values read back unchanged. RequireStep stops the test
// unless creation succeeded and the set is non-null.
Ref<IProcessingParameterSet> MakeBand(int32_t band, bool polarity = false) {
  Ref<IProcessingParameterSet> set;
  RequireStep(CreateProcessingPS_CrossoverBand(band, 500.0f, 3, -6.0f, false, polarity, 2000.0f, 12,
                                               true, &set) &&
              set);
  return set;
}

TEST(CrossoverBand, EachBandHasItsOwnEdges) {
  PpsList pps;
  struct Case {
    int32_t band;
    std::vector<int32_t> slots;
  };
  // The high band lacks slots 5 and 6, the low band lacks 0 and 1, and the middle band has all
  // eight.
  const Case cases[] = {
      {0, {0, 1, 2, 3, 4, 7}},
      {1, {0, 1, 2, 3, 4, 5, 6, 7}},
      {2, {2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("band " + std::to_string(c.band));
    Ref<IProcessingParameterSet> set = MakeBand(c.band);
    ASSERT_TRUE(set);
    std::vector<IUserAccessibleParameter*> expected;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
      Ref<IUserAccessibleParameter> uap;
      bool present = std::find(c.slots.begin(), c.slots.end(), slot) != c.slots.end();
      // The answer of GetUap must match presence. The parameters found are kept in slot order to
      // compare with the enumeration.
      EXPECT_EQ(set->GetUap(slot, &uap), present) << "slot " << slot;
      if (uap) expected.push_back(uap.get());
    }
    Ref<IEnumXXX<IUserAccessibleParameter>> e;
    ASSERT_TRUE(set->EnumUaps(&e));
    std::vector<IUserAccessibleParameter*> listed;
    Ref<IUserAccessibleParameter> uap;
    while (e->Next(1, &uap, nullptr) == S_OK) listed.push_back(uap.get());
    // The enumeration must list exactly the present parameters, in the same slot order.
    EXPECT_EQ(listed, expected) << "in slot order";
  }
  // Band numbers outside 0..2 are refused, and set stays empty.
  for (int32_t band : {-1, 3}) {
    SCOPED_TRACE("band " + std::to_string(band));
    Ref<IProcessingParameterSet> set;
    EXPECT_FALSE(CreateProcessingPS_CrossoverBand(band, 500.0f, 3, 0.0f, false, false, 2000.0f, 3,
                                                  false, &set));
    EXPECT_FALSE(set);
  }
}

TEST(CrossoverBand, ValuesAndRanges) {
  PpsList pps;
  Ref<IProcessingParameterSet> set = MakeBand(1);
  // The middle band reads back each setup value through its slot.
  EXPECT_FLOAT_EQ(AnalogAt(set.get(), kSlotHpfFreq)->GetValue(0), 500.0f);
  EXPECT_EQ(ListAt(set.get(), kSlotHpfType)->GetIndex(0), 3);
  EXPECT_FLOAT_EQ(AnalogAt(set.get(), kSlotGain)->GetValue(0), -6.0f);
  EXPECT_FLOAT_EQ(AnalogAt(set.get(), kSlotLpfFreq)->GetValue(0), 2000.0f);
  EXPECT_EQ(ListAt(set.get(), kSlotLpfType)->GetIndex(0), 12);
  EXPECT_TRUE(OnOffAt(set.get(), kSlotAux)->GetValue(0));

  Ref<IUAP_Analog> freq = AnalogAt(set.get(), kSlotLpfFreq);
  // Out-of-range values are clamped to the range edges rather than refused.
  freq->SetValue(50000.0f, nullptr, 0, false);
  EXPECT_FLOAT_EQ(freq->GetValue(0), 20000.0f);
  freq->SetValue(5.0f, nullptr, 0, false);
  EXPECT_FLOAT_EQ(freq->GetValue(0), 20.0f);
  Ref<IUAP_Analog> gain = AnalogAt(set.get(), kSlotGain);
  gain->SetValue(3.0f, nullptr, 0, false);
  EXPECT_FLOAT_EQ(gain->GetValue(0), 0.0f);
  gain->SetValue(-200.0f, nullptr, 0, false);
  EXPECT_FLOAT_EQ(gain->GetValue(0), -120.0f);
  // Index 15 is one past the last type code and clamps to 14 on both edges.
  for (int32_t slot : {kSlotHpfType, kSlotLpfType}) {
    ListAt(set.get(), slot)->SetIndex(15, 0, false);
    EXPECT_EQ(ListAt(set.get(), slot)->GetIndex(0), 14) << "slot " << slot;
  }
  // The creation values stay as made even after the parameters changed.
  EXPECT_EQ(Band(set)->GetCreationValues().lpfType, 12);
  EXPECT_FLOAT_EQ(Band(set)->GetCreationValues().hpfFreq, 500.0f);
}

TEST(CrossoverBand, CommittedChangesMarkTheirSlotPendingOnesAreIgnored) {
  PpsList pps;
  Ref<IProcessingParameterSet> set = MakeBand(1);
  for (int32_t slot = 0; slot < kSlotCount; ++slot) EXPECT_FALSE(Band(set)->IsChanged(slot));

  // The last argument true makes the change pending, which the band ignores.
  AnalogAt(set.get(), kSlotGain)->SetValue(-10.0f, nullptr, 0, true);
  EXPECT_FALSE(Band(set)->IsChanged(kSlotGain));
  EXPECT_EQ(pps.Pass(), 0) << "a pending change does not queue the band";

  // Committing the same value still reaches the band as a change.
  AnalogAt(set.get(), kSlotGain)->SetValue(-10.0f, nullptr, 0, false);
  OnOffAt(set.get(), kSlotPolarity)->SetValue(true, 0, false);
  EXPECT_TRUE(Band(set)->IsChanged(kSlotGain));
  EXPECT_TRUE(Band(set)->IsChanged(kSlotPolarity));
  EXPECT_FALSE(Band(set)->IsChanged(kSlotMute));
  EXPECT_EQ(pps.Pass(), 1);
  EXPECT_EQ(Band(set)->GetRecomputeLevel(), 0u);
}

// Messages a band sends to its parameters, by slot, as the controls see them
// after a feedback pass.
class BandMessages {
 public:
  // A recorder exists for every slot but is advised only where the band has a parameter, so absent
  // slots keep an empty record.
  explicit BandMessages(IProcessingParameterSet* set) : set_(set) {
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
      recorders_[slot] = MakeFeedbackRecorder();
      Ref<IUserAccessibleParameter> uap;
      if (set->GetUap(slot, &uap)) uap->AdviseFeedback(recorders_[slot].get(), true);
    }
  }
  // The same slots are unadvised so that the parameters drop the recorders.
  ~BandMessages() {
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
      Ref<IUserAccessibleParameter> uap;
      if (set_->GetUap(slot, &uap)) uap->AdviseFeedback(recorders_[slot].get(), false);
    }
  }
  // "kind:text" of every message since the last call, per slot.
  std::vector<std::vector<std::string>> Take(UapLists& lists) {
    // The feedback pass delivers queued messages to the recorders before they are read.
    lists.FeedbackPass();
    std::vector<std::vector<std::string>> out(kSlotCount);
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
      for (const Message& m : recorders_[slot]->messages) {
        out[slot].push_back(std::to_string(m.kind) + ":" + m.text);
      }
      // Clearing means the next Take reports only newer messages.
      recorders_[slot]->messages.clear();
    }
    return out;
  }

 private:
  IProcessingParameterSet* set_;
  Ref<FeedbackRecorder> recorders_[kSlotCount];
};

using Texts = std::vector<std::vector<std::string>>;

TEST(CrossoverBand, TitlesAndValuesOfTheBandParts) {
  UapLists lists;
  PpsList pps;
  Ref<IProcessingParameterSet> set = MakeBand(1, true);
  BandMessages messages(set.get());
  // Drops whatever creation and advising produced, so only the sends below are seen.
  messages.Take(lists);

  // Every part gets a title; the aux slot 7 gets none.
  EXPECT_TRUE(Band(set)->SendHighPassTitles());
  EXPECT_TRUE(Band(set)->SendLevelTitles());
  EXPECT_TRUE(Band(set)->SendLowPassTitles());
  // By slot, 0 to 7.
  EXPECT_EQ(messages.Take(lists), (Texts{{"0:Freq."}, {"0:Type"}, {"0:Gain"}, {"0:Gain"},
                                         {"0:Polarity"}, {"0:Freq."}, {"0:Type"}, {}}));

  // all=true sends every value regardless of the marks. Polarity was made on, so it shows "POL -".
  EXPECT_TRUE(Band(set)->SendHighPassValues(true));
  EXPECT_TRUE(Band(set)->SendLevelValues(true));
  EXPECT_TRUE(Band(set)->SendLowPassValues(true));
  EXPECT_EQ(messages.Take(lists), (Texts{{"1: 500.0Hz"}, {"1:But24"}, {"1:-6.0dB"}, {"1:-6.0dB"},
                                         {"1:POL -"}, {"1:2000.0Hz"}, {"1:Lin24"}, {}}));

  // Only what changed since: the mute brings the gain message to both.
  OnOffAt(set.get(), kSlotMute)->SetValue(true, 0, false);
  // Together with the mute, this changes three slots of two parts.
  OnOffAt(set.get(), kSlotPolarity)->SetValue(false, 0, false);
  ListAt(set.get(), kSlotLpfType)->SetIndex(0, 0, false);
  // Drops the messages the changes themselves produced, leaving only those of the sends.
  messages.Take(lists);
  // The second round sends nothing, because the first one cleared the marks.
  for (int i = 0; i < 2; ++i) {
    Band(set)->SendHighPassValues(false);
    Band(set)->SendLevelValues(false);
    Band(set)->SendLowPassValues(false);
  }
  EXPECT_EQ(messages.Take(lists),
            (Texts{{}, {}, {"1:Muted   "}, {"1:Muted   "}, {"1:POL +"}, {}, {"1:But6"}, {}}));
  // Every mark is clear once its part has been sent.
  for (int32_t slot = 0; slot < kSlotCount; ++slot) EXPECT_FALSE(Band(set)->IsChanged(slot));
}

TEST(CrossoverBand, ALowBandSendsNothingForTheEdgeItLacks) {
  UapLists lists;
  PpsList pps;
  // The low band has no parameters in slots 0 and 1, so the high-pass sends answer true yet record
  // nothing.
  Ref<IProcessingParameterSet> set = MakeBand(2);
  BandMessages messages(set.get());
  messages.Take(lists);
  EXPECT_TRUE(Band(set)->SendHighPassTitles());
  EXPECT_TRUE(Band(set)->SendHighPassValues(true));
  EXPECT_EQ(messages.Take(lists), Texts(kSlotCount));
}

}  // namespace
