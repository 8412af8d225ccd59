// The packed-switch, address and text sets.

#include "params/pps_custom_sets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "params/pps_creators.h"
#include "params/pps_test_doubles.h"
#include "params/uap_test_doubles.h"

namespace {

using namespace pps_test;
using namespace uap_test;

// Stays null when the slot is missing or its parameter has no custom face.
Ref<IUAP_Custom> CustomAt(IProcessingParameterSet* set, int32_t slot) {
  Ref<IUserAccessibleParameter> uap;
  Ref<IUAP_Custom> typed;
  if (set->GetUap(slot, &uap)) GetUapTypedFace(uap.get(), &typed);
  return typed;
}

uint32_t WordOf(IProcessingParameterSet* set) {
  // Seeded with a nonzero value so that a read which writes nothing does not look like an empty
  // word.
  uint32_t word = 0xDEADBEEF;
  CustomAt(set, 0)->GetValue(sizeof word, &word);
  return word;
}

TEST(PpsPackedOnOff, SwitchesAreTheBitsOfTheWordFromTheTop) {
  PpsList pps;
  const bool flags[] = {true, false, true};
  Ref<IProcessingParameterSet> set;
  ASSERT_TRUE(CreateProcessingPS_PackedOnOff(3, flags, &set));
  // Flags true, false, true set bits 31 and 29, giving 0xA0000000.
  EXPECT_EQ(WordOf(set.get()), 0xA0000000u);
  for (int32_t slot = 1; slot <= 3; ++slot) {
    SCOPED_TRACE(slot);
    Ref<IUAP_OnOff> single = OnOffAt(set.get(), slot);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->GetValue(0), flags[slot - 1]);
  }

  // A bit beyond the count is reached by asking for its slot.
  uint32_t word = 0xA0000000u | (1u << 22);
  // Bit 22 belongs to slot 10, since 32 - 10 = 22.
  CustomAt(set.get(), 0)->SetValue(4, &word, 0, false);
  Ref<IUAP_OnOff> tenth = OnOffAt(set.get(), 10);
  ASSERT_TRUE(tenth);
  EXPECT_TRUE(tenth->GetValue(0));
  EXPECT_EQ(OnOffAt(set.get(), 10).get(), tenth.get()) << "made once, then kept";
  // Slot 32 is bit 0, which is clear in the word.
  Ref<IUAP_OnOff> last = OnOffAt(set.get(), 32);
  ASSERT_TRUE(last);
  EXPECT_FALSE(last->GetValue(0));

  // Slots past 32 and negative ones answer false and leave uap empty.
  for (int32_t slot : {33, 100, -1}) {
    SCOPED_TRACE(slot);
    Ref<IUserAccessibleParameter> uap;
    EXPECT_FALSE(set->GetUap(slot, &uap));
    EXPECT_FALSE(uap);
  }

  // A made switch folds back into its bit like the first ones.
  tenth->SetValue(false, 0, false);
  // Clearing slot 10 removes bit 22; setting slot 32 then adds bit 0.
  EXPECT_EQ(WordOf(set.get()), 0xA0000000u);
  last->SetValue(true, 0, false);
  EXPECT_EQ(WordOf(set.get()), 0xA0000001u);
}

TEST(PpsPackedOnOff, SwitchChangesFoldIntoTheWordCommittedOrPending) {
  struct Case {
    const char* what;
    int32_t slot;
    bool value;
    bool pending;
    uint32_t word;
    int32_t wordChange;  // the change kind the word reports; 0 for none
  };
  // Each case starts from flags false, true, that is 0x40000000. Slot 1 adds bit 31, and turning
  // slot 2 on again leaves the word as it was, so no change is reported.
  const Case cases[] = {
      {"slot 1 on", 1, true, false, 0xC0000000u, kUapChangeCommitted},
      {"slot 2 off", 2, false, false, 0x00000000u, kUapChangeCommitted},
      {"pending slot 1 on", 1, true, true, 0xC0000000u, kUapChangePending},
      {"slot 2 on again", 2, true, false, 0x40000000u, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PpsList pps;
    const bool flags[] = {false, true};
    Ref<IProcessingParameterSet> set;
    ASSERT_TRUE(CreateProcessingPS_PackedOnOff(2, flags, &set));
    Ref<ChangeRecorder> r = MakeChangeRecorder();
    // The recorder sees each change the word reports.
    CustomAt(set.get(), 0)->AdviseChange(r.get(), 0, true);

    OnOffAt(set.get(), c.slot)->SetValue(c.value, 0, c.pending);
    EXPECT_EQ(WordOf(set.get()), c.word);
    if (c.wordChange == 0) {
      EXPECT_TRUE(r->changes.empty());
    } else {
      ASSERT_EQ(r->changes.size(), 1u);
      // Only the committed and pending bits of the report are compared.
      EXPECT_EQ(r->changes[0].flags & (kUapChangeCommitted | kUapChangePending), c.wordChange);
    }
    CustomAt(set.get(), 0)->AdviseChange(r.get(), 0, false);
  }
}

TEST(PpsPackedOnOff, CountMustBeOneToThirtyTwo) {
  bool flags[40] = {};
  Ref<IProcessingParameterSet> set;
  // Counts 0 and 33 and null flags are refused, and set stays empty.
  EXPECT_FALSE(CreateProcessingPS_PackedOnOff(0, flags, &set));
  EXPECT_FALSE(CreateProcessingPS_PackedOnOff(33, flags, &set));
  EXPECT_FALSE(CreateProcessingPS_PackedOnOff(3, nullptr, &set));
  EXPECT_FALSE(set);
  EXPECT_TRUE(CreateProcessingPS_PackedOnOff(32, flags, &set));
  // All 32 switches are made by Init, so slot 32 answers even without an out pointer.
  EXPECT_TRUE(set->GetUap(32, nullptr));
}

TEST(PpsAddressAndText, OneValueEach) {
  Ref<IProcessingParameterSet> address;
  ASSERT_TRUE(CreateProcessingPS_IpAddressV4(0xC0A8000Au, &address));
  uint32_t word = 0;
  CustomAt(address.get(), 0)->GetValue(sizeof word, &word);
  EXPECT_EQ(word, 0xC0A8000Au);

  char text[] = "Lobby";
  Ref<IProcessingParameterSet> name;
  ASSERT_TRUE(CreateProcessingPS_String(text, &name));
  // Overwriting the buffer after creation must not reach the set.
  std::strcpy(text, "Hall");
  char read[16] = "";
  CustomAt(name.get(), 0)->GetValue(sizeof read, read);
  EXPECT_STREQ(read, "Lobby") << "the text is copied";

  Ref<IProcessingParameterSet> none;
  // A null text is refused.
  EXPECT_FALSE(CreateProcessingPS_String(nullptr, &none));
}

TEST(PpsCustomSets, ReleasedSetsLeaveTheirParametersFree) {
  const bool flags[] = {true, true};
  const std::function<bool(Ref<IProcessingParameterSet>*)> makers[] = {
      [&](auto* out) { return CreateProcessingPS_PackedOnOff(2, flags, out); },
      [](auto* out) { return CreateProcessingPS_IpAddressV4(1, out); },
      [](auto* out) { return CreateProcessingPS_String("x", out); },
  };
  for (std::size_t i = 0; i < std::size(makers); ++i) {
    SCOPED_TRACE(i);
    // Each creator goes through the shared release check.
    ExpectReleasedSetLeavesNoListener(makers[i], 3);
  }
}

}  // namespace
