/*
 * Builds the three crossover band sets and sends their display messages. A band's Init builds its
 * parts (low-pass edge, level, high-pass edge) through helpers. Each helper records its creation
 * values, makes the parameters and their formatters, and places them in fixed slots. A committed
 * change arrives through OnChanged, which marks its slot and lowers the recompute level. The
 * module later calls the Send*Titles and Send*Values methods, which hand formatters to the slot
 * parameters as kind 0 (title) or kind 1 (value) and clear the marks of what they sent.
 */
#include "params/pps_crossover_sets.h"

#include <algorithm>

#include "control/message_formatter.h"
#include "control/message_list.h"
#include "params/pps_creators.h"

namespace ProcessingPS_Crossover {

namespace {

constexpr float kMinFreq = 20.0f;
constexpr float kMaxFreq = 20000.0f;
// Both edge frequencies share this range, and the type lists end at this code, so an index of 15
// clamps to 14.
constexpr uint16_t kLastType = 14;
constexpr const char kNoTypeName[] = "<nil>";

}  // namespace

// Forwards to the band's virtual Init, so the subclass decides which edges exist and in what order
// they are made.
bool _Base::Init(const SetupStruct& setup) {
  return Init(setup.hpfFreq, setup.hpfType, setup.gain, setup.mute, setup.polarity, setup.lpfFreq,
              setup.lpfType, setup.aux);
}

bool _Base::SetHighPass(float freq, uint16_t type) {
  // The creation values are stored before anything is made, so GetCreationValues holds them even
  // when a later step fails.
  creation_.hpfFreq = freq;
  creation_.hpfType = type;
  // A logarithmic 20 to 20000 Hz parameter in 1 Hz steps; 50000 reads back as 20000 and 5 as 20.
  if (!CreateUapAnalogLog(freq, kMinFreq, kMaxFreq, 1.0f, 0, &hpfFreq_)) return false;
  if (!CreateUapList(type, 0, kLastType, 0, &hpfType_)) return false;
  // The slots are filled only after both parameters exist, so a failed creation places nothing of
  // this edge.
  SetUap(kSlotHpfFreq, hpfFreq_.get());
  SetUap(kSlotHpfType, hpfType_.get());
  // The formatters come last; with && the type formatter is not made once the frequency formatter
  // fails.
  return CreateMessageFormatterFreq(hpfFreq_.get(), &hpfFreqMessage_) &&
         CreateMessageFormatterTextList(hpfType_.get(), GetCrossoverTypeNames(), kNoTypeName,
                                        &hpfTypeMessage_);
}

bool _Base::SetLowPass(float freq, uint16_t type) {
  creation_.lpfFreq = freq;
  creation_.lpfType = type;
  if (!CreateUapAnalogLog(freq, kMinFreq, kMaxFreq, 1.0f, 0, &lpfFreq_)) return false;
  if (!CreateUapList(type, 0, kLastType, 0, &lpfType_)) return false;
  SetUap(kSlotLpfFreq, lpfFreq_.get());
  SetUap(kSlotLpfType, lpfType_.get());
  return CreateMessageFormatterFreq(lpfFreq_.get(), &lpfFreqMessage_) &&
         CreateMessageFormatterTextList(lpfType_.get(), GetCrossoverTypeNames(), kNoTypeName,
                                        &lpfTypeMessage_);
}

bool _Base::SetLevel(float gain, bool mute, bool polarity, bool aux) {
  creation_.gain = gain;
  creation_.mute = mute;
  creation_.polarity = polarity;
  // Gain runs from -120 to 0 dB in 0.1 dB steps, so 3 reads back as 0 and -200 as -120.
  if (!CreateUapAnalogLinear(gain, -120.0f, 0.0f, 0.1f, 0, &gain_)) return false;
  if (!CreateUapOnOff(mute, &mute_)) return false;
  if (!CreateUapOnOff(polarity, &polarity_)) return false;
  if (!CreateUapOnOff(aux, &aux_)) return false;
  SetUap(kSlotGain, gain_.get());
  SetUap(kSlotMute, mute_.get());
  SetUap(kSlotPolarity, polarity_.get());
  SetUap(kSlotAux, aux_.get());
  // The gain formatter reads both gain and mute, which is why the mute slot is later sent the gain
  // message. The polarity formatter shows "POL -" when the switch is on.
  return CreateMessageFormatterGain(gain_.get(), mute_.get(), &gainMessage_) &&
         CreateMessageFormatterOnOff(polarity_.get(), "POL -", "POL +", &polarityMessage_);
}

bool _Base::OnChanged(int32_t cookie, int32_t flags) {
  // A pending change returns before the mark and before the base call, so the band is neither
  // marked nor queued.
  if (flags & kUapChangePending) return false;
  // The cookie is the slot number; one outside the eight slots still reaches the base without a
  // mark.
  if (cookie >= 0 && cookie < kSlotCount) changed_[cookie] = true;
  MarkRecompute(cookie);
  return ProcessingParameterSet::OnChanged(cookie, flags);
}

void _Base::MarkRecompute(int32_t cookie) {
  // A new edge type or aux setting changes the section layout; anything else
  // only the coefficients.
  const uint32_t level =
      cookie == kSlotHpfType || cookie == kSlotLpfType || cookie == kSlotAux ? 0 : 2;
  // min keeps the lowest level seen. For example, a gain change (2) after a type change (0) leaves
  // min(0, 2) = 0.
  recomputeLevel_ = std::min(recomputeLevel_, level);
}

void _Base::Send(int32_t slot, int32_t kind, IMessageFormatter* message) {
  // SlotAt gives null for a slot the band lacks, such as the low band's slots 0 and 1, and the
  // send is then skipped.
  if (IUserAccessibleParameter* uap = SlotAt(slot)) uap->SetFeedbackMessage(kind, message);
}

bool _Base::SendHighPassTitles() {
  Ref<IMessageFormatter> freq;
  Ref<IMessageFormatter> type;
  // Both edges use the same title getters for frequency and type.
  GetTitleFormatterFreq(&freq);
  GetTitleFormatterType(&type);
  Send(kSlotHpfFreq, 0, freq.get());
  Send(kSlotHpfType, 0, type.get());
  return true;
}

bool _Base::SendLevelTitles() {
  Ref<IMessageFormatter> gain;
  Ref<IMessageFormatter> polarity;
  GetTitleFormatterGain(&gain);
  GetTitleFormatterPolarity(&polarity);
  Send(kSlotGain, 0, gain.get());
  // The mute slot gets the gain title, matching the shared gain value message.
  Send(kSlotMute, 0, gain.get());
  Send(kSlotPolarity, 0, polarity.get());
  return true;
}

bool _Base::SendLowPassTitles() {
  Ref<IMessageFormatter> freq;
  Ref<IMessageFormatter> type;
  GetTitleFormatterFreq(&freq);
  GetTitleFormatterType(&type);
  Send(kSlotLpfFreq, 0, freq.get());
  Send(kSlotLpfType, 0, type.get());
  return true;
}

bool _Base::SendEdgeValues(int32_t freqSlot, int32_t typeSlot, IMessageFormatter* freqMessage,
                           IMessageFormatter* typeMessage, bool all) {
  // With all set, the marks are ignored. A mark is cleared only for a message actually sent.
  if (all || changed_[freqSlot]) {
    Send(freqSlot, 1, freqMessage);
    changed_[freqSlot] = false;
  }
  if (all || changed_[typeSlot]) {
    Send(typeSlot, 1, typeMessage);
    changed_[typeSlot] = false;
  }
  return true;
}

bool _Base::SendHighPassValues(bool all) {
  return SendEdgeValues(kSlotHpfFreq, kSlotHpfType, hpfFreqMessage_.get(), hpfTypeMessage_.get(),
                        all);
}

bool _Base::SendLowPassValues(bool all) {
  return SendEdgeValues(kSlotLpfFreq, kSlotLpfType, lpfFreqMessage_.get(), lpfTypeMessage_.get(),
                        all);
}

bool _Base::SendLevelValues(bool all) {
  // A gain or a mute change sends the shared gain message to both slots and clears both marks, so
  // a mute change alone also updates the gain slot.
  if (all || changed_[kSlotGain] || changed_[kSlotMute]) {
    Send(kSlotGain, 1, gainMessage_.get());
    Send(kSlotMute, 1, gainMessage_.get());
    changed_[kSlotGain] = changed_[kSlotMute] = false;
  }
  if (all || changed_[kSlotPolarity]) {
    Send(kSlotPolarity, 1, polarityMessage_.get());
    changed_[kSlotPolarity] = false;
  }
  return true;
}

bool High::Init(float hpfFreq, int32_t hpfType, float gain, bool mute, bool polarity, float,
                int32_t, bool aux) {
  // The low-pass arguments are ignored. The level is made before the high-pass edge, and && stops
  // at the first failure.
  return SetLevel(gain, mute, polarity, aux) &&
         SetHighPass(hpfFreq, static_cast<uint16_t>(hpfType));
}

bool Mid::Init(float hpfFreq, int32_t hpfType, float gain, bool mute, bool polarity, float lpfFreq,
               int32_t lpfType, bool aux) {
  // A middle band makes all three parts, low-pass first; && stops at the first failure.
  return SetLowPass(lpfFreq, static_cast<uint16_t>(lpfType)) &&
         SetLevel(gain, mute, polarity, aux) &&
         SetHighPass(hpfFreq, static_cast<uint16_t>(hpfType));
}

// The high-pass arguments are ignored.
bool Low::Init(float, int32_t, float gain, bool mute, bool polarity, float lpfFreq, int32_t lpfType,
               bool aux) {
  return SetLowPass(lpfFreq, static_cast<uint16_t>(lpfType)) && SetLevel(gain, mute, polarity, aux);
}

}  // namespace ProcessingPS_Crossover

namespace {

template <class T>
bool MakeBand(const ProcessingPS_Crossover::SetupStruct& setup, Ref<IProcessingParameterSet>* out) {
  // CreateObject builds T with the setup and reports success through its return value, filling out
  // on success.
  return CreateObject<RCObject2Ex<T, ProcessingPS_Crossover::SetupStruct>>(setup, out);
}

}  // namespace

bool CreateProcessingPS_CrossoverBand(int32_t band, float hpfFreq, uint16_t hpfType, float gain,
                                      bool mute, bool polarity, float lpfFreq, uint16_t lpfType,
                                      bool aux, Ref<IProcessingParameterSet>* out) {
  const ProcessingPS_Crossover::SetupStruct setup{hpfFreq,  hpfType, gain,    mute,
                                                  polarity, lpfFreq, lpfType, aux};
  // Band 0 is High, 1 is Mid and 2 is Low. Any other number answers false without touching *out,
  // so a test's set stays empty for -1 and 3.
  switch (band) {
    case 0:
      return MakeBand<ProcessingPS_Crossover::High>(setup, out);
    case 1:
      return MakeBand<ProcessingPS_Crossover::Mid>(setup, out);
    case 2:
      return MakeBand<ProcessingPS_Crossover::Low>(setup, out);
    default:
      return false;
  }
}
