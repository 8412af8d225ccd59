// The channel objects: each record value lands in its set, and a channel is
// a gain group member over all its parameters.

#include "io/inout_common/card_channel.h"

#include <gtest/gtest.h>

#include "dspbuild/meter_info.h"
#include "framework/step_test_support.h"
#include "io/card_test_doubles.h"
#include "params/uap_accessors.h"

namespace {

// Pulls members one at a time until Next stops answering S_OK. uap is overwritten each time, so
// only the count is kept.
int32_t CountMembers(ParamAndMeterBase* channel) {
  Ref<IEnumXXX<IUserAccessibleParameter>> members;
  RequireStep(channel->EnumGroupingMembers(&members) && members);
  int32_t n = 0;
  Ref<IUserAccessibleParameter> uap;
  while (members->Next(1, &uap, nullptr) == S_OK) ++n;
  return n;
}

TEST(CardChannel, RecordValuesLandInTheirSets) {
  card_doubles::HostedCard card = card_doubles::MakeHostedCard("4IN4OUT", 4, 4);
  Ref<InputCardParamAndMeter> in;
  // The fields follow SetupParam order: card, slot 1, channel 2, mask 0x3F, microphone on, gain
  // 40, level -10, mute off, phantom on, polarity on. Slot and mask are only passed through.
  ASSERT_TRUE(CreateInputCardParamAndMeter({card.audio.get(), 1, 2, 0x3F, true, 40.0f, -10.0f, false, true, true}, &in));
  Ref<OutputCardParamAndMeter> out;
  // Output record: channel 3, card level 4 (the top of the -10 .. 4 range), DSP level -6, mute
  // off, polarity on.
  ASSERT_TRUE(CreateOutputCardParamAndMeter({card.audio.get(), 1, 3, 0xE00, 4.0f, -6.0f, false, true}, &out));

  struct AnalogCase {
    ParamAndMeterBase* channel;
    int32_t set;
    int32_t slot;
    float value;
  };
  // Inside the sets, the trait set holds the microphone switch at slot 0 and the gain at slot 1.
  // The level sets hold the level at slot 0 and the mute at slot 1.
  const AnalogCase analogs[] = {
      {in.get(), kInputTraitSet, 1, 40.0f},
      {in.get(), kInputLevelSet, 0, -10.0f},
      {out.get(), kOutputLevelMuteSet, 0, -6.0f},
      {out.get(), kOutputCardLevelSet, 0, 4.0f},
  };
  for (const AnalogCase& c : analogs) {
    float value = 0.0f;
    ASSERT_TRUE(GetUapAnalogValue(c.channel->ParameterSetAt(c.set), c.slot, &value, 0)) << c.set;
    EXPECT_EQ(value, c.value) << c.set;
  }
  struct OnOffCase {
    ParamAndMeterBase* channel;
    int32_t set;
    int32_t slot;
    bool on;
  };
  const OnOffCase switches[] = {
      {in.get(), kInputTraitSet, 0, true},    {in.get(), kInputLevelSet, 1, false},
      {in.get(), kInputPhantomSet, 0, true},  {in.get(), kInputPolaritySet, 0, true},
      {out.get(), kOutputLevelMuteSet, 1, false}, {out.get(), kOutputPolaritySet, 0, true},
  };
  for (const OnOffCase& c : switches) {
    // on starts opposite to the expected value, so a read that never writes it fails the check.
    bool on = !c.on;
    ASSERT_TRUE(GetUapOnOffValue(c.channel->ParameterSetAt(c.set), c.slot, &on, 0)) << c.set;
    EXPECT_EQ(on, c.on) << c.set;
  }

  EXPECT_EQ(in->GetChannelIndex(), 2);
  EXPECT_EQ(out->GetChannelIndex(), 3);
  EXPECT_EQ(in->GetCard(), card.audio.get());
  EXPECT_EQ(in->GetGroupingType(), kGroupingTypeGain);
  EXPECT_EQ(out->GetGroupingType(), kGroupingTypeGain);
  // Members are every parameter of every set. An input has 2 + 2 + 1 + 1 = 6: trait, level/mute,
  // phantom and polarity. An output has 2 + 1 + 1 = 4: level/mute, polarity and card level.
  EXPECT_EQ(CountMembers(in.get()), 6);
  EXPECT_EQ(CountMembers(out.get()), 4);
  Ref<IMeterInfo> meter;
  EXPECT_FALSE(in->GetMeterInfo(&meter));
}

}  // namespace
