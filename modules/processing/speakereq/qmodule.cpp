/*
 * Provides the quantized DSP modules a speaker EQ design breaks into. FilterQModule listens to set
 * 0 or to a filter proxy, and QM_Delay listens to the bass-array delay proxy. Each advises its set
 * in Init and gets table writers through SetParamWriter; WriteTyped then writes the part it is
 * handed. The filter writes silence the first time a block's address comes, and the block itself
 * on repeats. The delay takes over the design module's output terminals and tells its owner their
 * count, which sets the size of the delay part.
 */
#include "modules/processing/speakereq/qmodule.h"

#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/terminal_interfaces.h"
#include "modules/processing/delay/delay.h"
#include "modules/processing/delay/qmodule.h"
#include "modules/processing/filters/iir_procedure.h"
#include "modules/processing/speakereq/param_and_meter.h"
#include "modules/processing/speakereq/tables.h"

namespace SpeakerEQ {

// --- filter ---------------------------------------------------------------------

bool FilterQModule::Init(const Setup& setup) {
  if (!setup.owner || !setup.set || !QuantizeModule::Init(NullStruct{})) return false;
  owner_ = static_cast<IGroupingInfo*>(setup.owner);
  // With feeds, as for the two-way PEQ, the filter gets its own terminals and its B1 is wired to
  // the crossover inputs; otherwise none are made here.
  if (setup.feeds) {
    Ref<IEnumInputTerminal> fed;
    if (!CreateInputTerminals(1) || !CreateOutputTerminals(1) ||
        !CreateSingleInputTerminalList(setup.feeds, &fed) || !ConnectOutputTo("B1", fed.get())) {
      return false;
    }
  }
  // Advising comes last, once the terminals are in place.
  return AdviseParameterSet(setup.set, GetWriterFace());
}

bool FilterQModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) { return Filters::CreateProcObjBuilder(highQ_, out); }

bool FilterQModule::SetParamWriter(IProcTableWriter* gain, IProcTableWriter* coefficients) {
  gainWriter_ = gain;
  coeffWriter_ = coefficients;
  return true;
}

bool FilterQModule::GetBandCount(int32_t* out) {
  *out = kFilterBands;
  return true;
}

bool FilterQModule::WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t) {
  // Without its area the module writes nothing and leaves the count alone,
  // so that the first write into the area still starts with silence.
  if (!value || size < kFilterPartBytes || !gainWriter_ || !coeffWriter_) return false;
  // The block's address is its identity, kept whole.
  const bool repeated = CountRepeats(reinterpret_cast<intptr_t>(value)) != 0;
  // 37 zero words: a gain of zero and zero coefficients.
  static constexpr uint8_t kSilence[kFilterPartBytes] = {};
  const uint8_t* part = repeated ? static_cast<const uint8_t*>(value) : kSilence;
  // The gain writer takes the first word and the coefficient writer the rest, both at offset 0.
  gainWriter_->Write(0, part, static_cast<int32_t>(kGainWordBytes));
  coeffWriter_->Write(0, part + kGainWordBytes, static_cast<int32_t>(kCoefficientBytes));
  // Silence answers false, which makes a whole selection answer false on a new block.
  return repeated;
}

// --- delay ----------------------------------------------------------------------

bool QM_Delay::Init(const Setup& setup) {
  if (!setup.owner || !setup.design || !QuantizeModule::Init(NullStruct{}) || !CreateInputTerminals(1)) return false;
  owner_ = static_cast<IGroupingInfo*>(setup.owner);
  Ref<IEnumOutputTerminal> outputs;
  if (!setup.design->EnumOutputTerminals(&outputs)) return false;
  Ref<IOutputTerminal> output;
  // The design module's outputs become this module's, in order, and their count is the tap count.
  while (outputs->Next(1, &output, nullptr) == S_OK) {
    if (!AddOutputTerminal(output.get())) return false;
    ++outputs_;
  }
  // Set before advising, so a block distributed later is cut with this delay size.
  setup.owner->SetBassArrayOutputs(outputs_);
  return AdviseParameterSet(setup.owner->BassArrayDelay(), GetWriterFace());
}

// Only 2 or 4 outputs give a delay type; any other count gives 0.
int32_t QM_Delay::GetType() { return outputs_ == 2 || outputs_ == 4 ? Delay::ModuleTypeForTaps(outputs_) : 0; }

bool QM_Delay::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) {
  // The tap count comes from the owner's layout, not from outputs_: any layout but 2x gives 4.
  const int32_t taps = ParamAndMeter::From(owner_.get())->GetLayout() == kBassArray2x ? 2 : 4;
  return Delay::CreateProcObjBuilder(taps, out);
}

bool QM_Delay::SetParamWriter(IProcTableWriter* taps, IProcTableWriter*) {
  writer_ = taps;
  return true;
}

bool QM_Delay::WriteTyped(PW_Selector*, const void* value, uint32_t size, int32_t) {
  // 4 bytes per tap: two outputs write 8 bytes, and four write 16.
  const uint32_t words = 4 * static_cast<uint32_t>(outputs_);
  if (!value || size < words || !writer_) return false;
  // Only the tap words are written, from offset 0; any further bytes are ignored.
  writer_->Write(0, value, static_cast<int32_t>(words));
  return true;
}

}  // namespace SpeakerEQ
