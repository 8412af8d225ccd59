/*
 * Builds the band modules of a crossover for the IIR filter procedure. Init gives each module one
 * input, adopts a given output or makes one, keeps the band's set and advises bandWriter_ on it.
 * The set's records then arrive in WriteBand and are kept whole in kept_. Once SetParamWriter has
 * supplied both table writers, each record is split into one gain word and the coefficients of
 * each half. Edge and middle modules differ only in band count, which picks module type 5 or 9 and
 * one or two halves.
 */
#include "modules/processing/crossover/qmodule.h"

#include <cstring>

#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/terminal_interfaces.h"
#include "modules/processing/crossover/crossover.h"
#include "modules/processing/filters/iir_procedure.h"

namespace Crossover {

namespace {

// The module types the IIR filter procedure knows crossover bands by.
constexpr int32_t kEdgeModuleType = 5;
constexpr int32_t kMidModuleType = 9;

// The 16 coefficients of one half: 64 bytes.
constexpr int32_t kHalfCoefficientBytes = (kHalfFloats - 1) * static_cast<int32_t>(sizeof(float));

}  // namespace

bool QM_XOver_Base::Init(const Setup& setup) {
  // A null set fails before any terminal is made.
  if (!QuantizeModule::Init(NullStruct{}) || !setup.set || !CreateInputTerminals(1)) return false;
  if (setup.output ? !AddOutputTerminal(setup.output) : !CreateOutputTerminals(1)) return false;
  set_ = setup.set;
  // Init's success rests on the advise: if the set does not take the listener, the module is
  // refused.
  return bandWriter_.Advise(setup.set);
}

int32_t QM_XOver_Base::GetType() { return bandCount_ == kEdgeBands ? kEdgeModuleType : kMidModuleType; }

bool QM_XOver_Base::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) {
  return Filters::CreateProcObjBuilder(highQ_, out);
}

bool QM_XOver_Base::SetParamWriter(IProcTableWriter* gain, IProcTableWriter* coefficients) {
  gainWriter_ = gain;
  coeffWriter_ = coefficients;
  return true;
}

bool QM_XOver_Base::GetBandCount(int32_t* out) {
  *out = bandCount_;
  return true;
}

bool QM_XOver_Base::WriteBand(const void* value, uint32_t size) {
  // An edge needs 1 × 17 × 4 = 68 bytes and a middle module 136; only that many bytes of a longer
  // record are kept.
  const uint32_t needed = static_cast<uint32_t>(Halves() * kHalfFloats) * sizeof(float);
  if (!value || size < needed) return false;
  std::memcpy(kept_, value, needed);
  WriteKept();
  return true;
}

void QM_XOver_Base::WriteKept() {
  // Before the procedure hands out the module's place in the table there is
  // nowhere to write.
  if (!gainWriter_ || !coeffWriter_) return;
  // The gain word is the product of the halves' factors: 0.5 and 0.5 give 0.25.
  float gain = 1.0f;
  for (int32_t half = 0; half < Halves(); ++half) {
    const float* record = kept_ + half * kHalfFloats;
    gain *= record[0];
    // The 16 coefficients of half h go at byte h × 64; the record's gain factor is skipped.
    coeffWriter_->Write(half * kHalfCoefficientBytes, record + 1, kHalfCoefficientBytes);
  }
  gainWriter_->Write(0, &gain, sizeof gain);
}

namespace {

template <class Band>
bool MakeBand(const char* name, bool highQ, IProcessingParameterSet* set, IOutputTerminal* output,
              Ref<IQuantizedModule>* out) {
  // A null name becomes "".
  return CreateObject<RCObject2Ex<Band, QM_XOver_Base::Setup>>(QM_XOver_Base::Setup{set, output}, out,
                                                               name ? name : "", highQ);
}

}  // namespace

bool CreateQM_XOver_Edge(const char* name, bool highQ, IProcessingParameterSet* set, IOutputTerminal* output,
                         Ref<IQuantizedModule>* out) {
  return MakeBand<QM_XOver_Edge>(name, highQ, set, output, out);
}

bool CreateQM_XOver_Mid(const char* name, bool highQ, IProcessingParameterSet* set, IOutputTerminal* output,
                        Ref<IQuantizedModule>* out) {
  return MakeBand<QM_XOver_Mid>(name, highQ, set, output, out);
}

}  // namespace Crossover
