/*
 * Holds the input and output modules that turn parameter set writes into card commands and into a
 * float gain word in the procedure table. Init subscribes each module to its card channel's sets
 * through distinct writer tags, so each set reaches its own WriteTyped overload. Command codes
 * come from the card channel index, and a value with no code is dropped. An input module writes
 * its gain word as soon as gain or polarity arrives, and leaves phantom power to OnUpdate. An
 * output module sends its level to the card at once and leaves the gain word to OnUpdate, with the
 * sign flipped while polarity is on.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "dspbuild/proc_table_interfaces.h"
#include "io/dsp_io/dsp_io.h"
#include "io/inout_common/card_channel.h"
#include "io/io_card.h"

namespace {

// The input trait record as the parameter set hands it; false for one too
// short to hold it, which is not taken.
bool ReadRecord(const void* value, uint32_t size, Input::InputTraitValue* out) {
  if (!value || size < sizeof *out) return false;
  std::memcpy(out, value, sizeof *out);
  return true;
}

// Truncated toward zero and held inside the 32-bit range (a NaN gives 0).
int64_t TruncClamped(long double value) {
  if (std::isnan(value)) return 0;
  // The bounds are compared in long double, which holds every int32 exactly, so 3e9 returns
  // 2147483647. The int64 result keeps 2 * value + 240 exact.
  constexpr long double kLow = std::numeric_limits<int32_t>::min();
  constexpr long double kHigh = std::numeric_limits<int32_t>::max();
  if (value <= kLow) return std::numeric_limits<int32_t>::min();
  if (value >= kHigh) return std::numeric_limits<int32_t>::max();
  return static_cast<int64_t>(std::trunc(value));
}

void SendToCard(IIOCardAudio* card, uint32_t code, uint32_t value) {
  // The card's answer (0 without a host) does not change what the module
  // holds: the value is sent again with the next write.
  if (card && code != 0) card->SendCommand(code, value);
}

}  // namespace

uint32_t InputTraitCommandValue(float gain) {
  // The gain is truncated before doubling, so each whole unit is two card steps: 12.7 gives 2 * 12
  // + 240 = 264 and -0.5 gives 240.
  return static_cast<uint32_t>(2 * TruncClamped(gain) + 240);
}

uint32_t OutputLevelCommandValue(float level) {
  // The offset and the doubling come before truncation, giving half-unit steps: -0.3 gives 119.7 *
  // 2 = 239.4, so 239, and 4.0 gives 248.
  return static_cast<uint32_t>(TruncClamped((static_cast<long double>(level) + 120.0L) * 2.0L));
}

bool WriteGainWord(IProcTableWriter* writer, float gain, bool inverted) {
  // Without a writer the call answers true and writes nothing, so a value written before Allocate
  // is held only in the module's fields.
  if (!writer) return true;
  const float word = inverted ? -gain : gain;
  return writer->Write(0, &word, sizeof word) == static_cast<int32_t>(sizeof word);
}

namespace Input {

QModule::~QModule() = default;

bool QModule::Init(const Setup& setup) {
  if (!TakeChannel(setup)) return false;
  InputCardParamAndMeter* c = setup.channel;
  // The && chain stops at the first subscription that fails, and the output terminal is added only
  // when all four succeed.
  return AdviseParameterSet(c->ParameterSetAt(kInputTraitSet), ParamWriterRoot<PW_InputTrait>::GetWriterFace()) &&
         AdviseParameterSet(c->ParameterSetAt(kInputLevelSet), ParamWriterRoot<PW_Gain>::GetWriterFace()) &&
         AdviseParameterSet(c->ParameterSetAt(kInputPhantomSet), ParamWriterRoot<PW_Phantom>::GetWriterFace()) &&
         AdviseParameterSet(c->ParameterSetAt(kInputPolaritySet), ParamWriterRoot<PW_Polarity>::GetWriterFace()) &&
         AddOutputTerminal(setup.terminal);
}

void QModule::SendCommand(uint32_t code, uint32_t value) { SendToCard(channel_->GetCard(), code, value); }

bool QModule::OnUpdate() {
  // Phantom power is on only when both the microphone and phantom flags are set, and it is sent on
  // every update, even as 0.
  SendCommand(PhantomPowerCommand(channel_->GetChannelIndex()), microphone_ && phantom_ ? 1 : 0);
  return true;
}

bool QModule::WriteTyped(PW_InputTrait*, const void* value, uint32_t size, int32_t) {
  InputTraitValue trait{};
  // A record that is too short is refused and the module keeps its flags.
  if (!ReadRecord(value, size, &trait)) return false;
  microphone_ = trait.microphone != 0;
  // The phantom power follows the microphone flag at the next update.
  RequestUpdate();
  SendCommand(InputTraitCommand(channel_->GetChannelIndex()), InputTraitCommandValue(trait.gain));
  return true;
}

bool QModule::WriteTyped(PW_Gain*, const void* value, uint32_t size, int32_t) {
  if (!ReadParamWord(value, size, &gain_)) return false;
  // The gain is kept even without a writer, and it is written with the current polarity. 0.5 with
  // polarity set writes -0.5.
  WriteGainWord(gainWord_.get(), gain_, polarity_);
  return true;
}

bool QModule::WriteTyped(PW_Phantom*, const void* value, uint32_t size, int32_t) {
  int32_t on = 0;
  if (!ReadParamWord(value, size, &on)) return false;
  phantom_ = on != 0;
  // No command is sent here; the update sends the phantom command using the microphone flag it has
  // then.
  RequestUpdate();
  return true;
}

bool QModule::WriteTyped(PW_Polarity*, const void* value, uint32_t size, int32_t) {
  int32_t on = 0;
  if (!ReadParamWord(value, size, &on)) return false;
  polarity_ = on != 0;
  // The stored gain is written again with its new sign at once.
  WriteGainWord(gainWord_.get(), gain_, polarity_);
  return true;
}

bool CreateQModule(const char* name, InputCardParamAndMeter* channel, IOutputTerminal* terminal,
                   Ref<IQuantizedModule>* out) {
  return CreateObject<RCObject2Ex<QModule, QModule::Setup>>(QModule::Setup{channel, terminal}, out, name);
}

}  // namespace Input

namespace Output {

QModule::~QModule() = default;

bool QModule::Init(const Setup& setup) {
  if (!TakeChannel(setup)) return false;
  OutputCardParamAndMeter* c = setup.channel;
  return AdviseParameterSet(c->ParameterSetAt(kOutputCardLevelSet),
                            ParamWriterRoot<PW_OutputLevel>::GetWriterFace()) &&
         AdviseParameterSet(c->ParameterSetAt(kOutputLevelMuteSet), ParamWriterRoot<PW_Gain>::GetWriterFace()) &&
         AdviseParameterSet(c->ParameterSetAt(kOutputPolaritySet), ParamWriterRoot<PW_Polarity>::GetWriterFace()) &&
         AddInputTerminal(setup.terminal);
}

bool QModule::OnUpdate() {
  // The polarity is held as 1.0f or 0.0f, and any nonzero value counts as inverted.
  WriteGainWord(gainWord_.get(), gain_, polarity_ != 0.0f);
  return true;
}

bool QModule::WriteTyped(PW_OutputLevel*, const void* value, uint32_t size, int32_t) {
  float level = 0.0f;
  if (!ReadParamWord(value, size, &level)) return false;
  // The level goes straight to the card and is not stored.
  SendToCard(channel_->GetCard(), OutputLevelCommand(channel_->GetChannelIndex()), OutputLevelCommandValue(level));
  return true;
}

bool QModule::WriteTyped(PW_Gain*, const void* value, uint32_t size, int32_t) {
  if (!ReadParamWord(value, size, &gain_)) return false;
  // The gain word waits for the update, even after the writer has arrived.
  RequestUpdate();
  return true;
}

bool QModule::WriteTyped(PW_Polarity*, const void* value, uint32_t size, int32_t) {
  int32_t on = 0;
  if (!ReadParamWord(value, size, &on)) return false;
  polarity_ = on != 0 ? 1.0f : 0.0f;
  RequestUpdate();
  return true;
}

bool CreateQModule(const char* name, OutputCardParamAndMeter* channel, IInputTerminal* terminal,
                   Ref<IQuantizedModule>* out) {
  return CreateObject<RCObject2Ex<QModule, QModule::Setup>>(QModule::Setup{channel, terminal}, out, name);
}

}  // namespace Output
