/*
 * Maps tap counts to delay module types and builds the DSP module. Init takes its tap count from
 * the length of the set range and binds one tap writer per set. Each writer passes the set's word
 * to WriteTap, which keeps the word and forwards it to the table writer once SetParamWriter has
 * supplied one.
 */
#include "modules/processing/delay/qmodule.h"

#include <cstring>

#include "dspbuild/proc_table_interfaces.h"
#include "modules/processing/delay/delay.h"

namespace Delay {

namespace {

struct TapType {
  int32_t taps;
  int32_t type;
};
constexpr TapType kTapTypes[] = {{1, 40}, {2, 41}, {4, 42}, {8, 43}};

}  // namespace

// This is a linear search of kTapTypes, so a count not in the table, such as 3, gives 0.
int32_t ModuleTypeForTaps(int32_t taps) {
  for (const TapType& row : kTapTypes) {
    if (row.taps == taps) return row.type;
  }
  return 0;
}

int32_t TapsForModuleType(int32_t type) {
  for (const TapType& row : kTapTypes) {
    if (row.type == type) return row.taps;
  }
  return 0;
}

bool QModule::Init(const Setup& setup) {
  if (!QuantizeModule::Init(NullStruct{})) return false;
  // The count is the pointer distance between the sets. For example, 2 sets give type 41, and any
  // count other than 1, 2, 4 or 8 fails Init, which keeps the tap index within the kMaxTaps
  // writers.
  const int32_t taps = static_cast<int32_t>(setup.lastSet - setup.firstSet);
  type_ = ModuleTypeForTaps(taps);
  if (type_ == 0) return false;
  taps_ = taps;
  for (int32_t i = 0; i < taps; ++i) {
    // Bind comes before Advise so that any value the set hands its writer reaches WriteTap with
    // the right owner and tap.
    tapWriters_[i].Bind(this, i);
    if (!tapWriters_[i].Advise(setup.firstSet[i])) return false;
  }
  // An empty output range leaves the module with no input or output terminals.
  if (setup.firstOutput == setup.lastOutput) return true;
  if (!CreateInputTerminals(1)) return false;
  for (IOutputTerminal* const* output = setup.firstOutput; output != setup.lastOutput; ++output) {
    if (!AddOutputTerminal(*output)) return false;
  }
  return true;
}

bool QModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) { return Delay::CreateProcObjBuilder(taps_, out); }

bool QModule::SetParamWriter(IProcTableWriter* taps, IProcTableWriter*) {
  writer_ = taps;
  return true;
}

bool QModule::WriteTap(int32_t tap, const void* value, uint32_t size) {
  if (tap < 0 || tap >= taps_ || !ReadParamWord(value, size, &words_[tap])) return false;
  // Each tap's word sits 4 bytes apart, so tap 2 goes to offset 8. words_ keeps the value either
  // way, so GetTapWord reads it even when there is no writer.
  if (writer_) writer_->Write(static_cast<int32_t>(4 * tap), &words_[tap], sizeof words_[0]);
  return true;
}

bool CreateQModule(const char* name, IProcessingParameterSet* const* firstSet, IProcessingParameterSet* const* lastSet,
                   IOutputTerminal* const* firstOutput, IOutputTerminal* const* lastOutput,
                   Ref<IQuantizedModule>* out) {
  return CreateObject<RCObject2Ex<QModule, QModule::Setup>>(QModule::Setup{firstSet, lastSet, firstOutput, lastOutput},
                                                            out, name ? name : "");
}

}  // namespace Delay
