/*
 * Builds the parameter sets of one audio channel of a card. Place records the card and the channel
 * index first. Init then creates each processing parameter set and stores it under its index, and
 * the && chain stops at the first step that fails. Input channels get the trait, level/mute,
 * phantom and polarity sets. Output channels get the card's own output level, the DSP level/mute
 * and the polarity. The two Create functions pass the setup record to CreateObject with RCObject2,
 * the same pattern used by the other Init(const Setup&) classes in this document.
 */
#include "io/inout_common/card_channel.h"

#include "dspbuild/meter_info.h"
#include "io/io_card.h"
#include "params/pps_creators.h"

namespace {

// The level of every card channel: -60 .. +12 dB with an off step, and mute.
constexpr float kLevelMax = 12.0f;
constexpr float kLevelMin = -60.0f;

// The output level the card applies in its own stage.
constexpr float kCardLevelMin = -10.0f;
// With 1 dB steps from -10 to +4, the card's own level has (4 - (-10)) / 1 + 1 = 15 values.
constexpr float kCardLevelMax = 4.0f;
constexpr float kCardLevelStep = 1.0f;

}  // namespace

CardChannelParamAndMeter::~CardChannelParamAndMeter() = default;

// The card is held through a Ref for the channel's whole life. The channel index is kept as given,
// with no range check.
void CardChannelParamAndMeter::Place(IIOCardAudio* card, int32_t channel) {
  card_ = card;
  channel_ = channel;
}

// Gives false and leaves *out untouched while meter_ is empty. Otherwise *out gets another
// reference to the same meter description.
bool CardChannelParamAndMeter::GetMeterInfo(Ref<IMeterInfo>* out) const {
  if (!meter_) return false;
  *out = meter_;
  return true;
}

// The sets are stored in enum order 0 .. 3. If a step fails, the sets stored before it stay in
// place and the later ones stay unset. Place runs before any set is made, so the channel is placed
// even when Init fails.
bool InputCardParamAndMeter::Init(const SetupParam& setup) {
  Place(setup.card, setup.channel);
  Ref<IProcessingParameterSet> trait, level, phantom, polarity;
  return CreateProcessingPS_InputTrait(setup.microphone, setup.gain, &trait) &&
         SetParameterSet(kInputTraitSet, trait.get()) &&
         CreateProcessingPS_Gain(setup.level, setup.mute, kLevelMax, kLevelMin, true, &level) &&
         SetParameterSet(kInputLevelSet, level.get()) &&
         CreateProcessingPS_OnOff(setup.phantom, &phantom) &&
         SetParameterSet(kInputPhantomSet, phantom.get()) &&
         CreateProcessingPS_OnOff(setup.polarity, &polarity) &&
         SetParameterSet(kInputPolaritySet, polarity.get());
}

// The card's own output level is made first; the DSP level and the
// polarity follow in index order.
bool OutputCardParamAndMeter::Init(const SetupParam& setup) {
  Place(setup.card, setup.channel);
  Ref<IProcessingParameterSet> cardLevel, level, polarity;
  // The card level takes the record's gain field. The DSP level takes the level and mute fields
  // and uses the same -60 .. +12 dB range as the input level.
  return CreateProcessingPS_Level(setup.gain, kCardLevelMin, kCardLevelMax, kCardLevelStep, &cardLevel) &&
         SetParameterSet(kOutputCardLevelSet, cardLevel.get()) &&
         CreateProcessingPS_Gain(setup.level, setup.mute, kLevelMax, kLevelMin, true, &level) &&
         SetParameterSet(kOutputLevelMuteSet, level.get()) &&
         CreateProcessingPS_OnOff(setup.polarity, &polarity) &&
         SetParameterSet(kOutputPolaritySet, polarity.get());
}

// The out parameter is typed as the concrete class, so callers can use GetChannelIndex and
// ParameterSetAt without a cast.
bool CreateInputCardParamAndMeter(const InputCardParamAndMeter::SetupParam& setup,
                                  Ref<InputCardParamAndMeter>* out) {
  return CreateObject<RCObject2<InputCardParamAndMeter, InputCardParamAndMeter::SetupParam>>(setup, out);
}

bool CreateOutputCardParamAndMeter(const OutputCardParamAndMeter::SetupParam& setup,
                                   Ref<OutputCardParamAndMeter>* out) {
  return CreateObject<RCObject2<OutputCardParamAndMeter, OutputCardParamAndMeter::SetupParam>>(setup, out);
}
