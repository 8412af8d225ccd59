/*
 * Runs a standard mixer on the matrix procedure. Init binds one gain writer per input and per
 * output and one row writer per input, and it sizes a crosspoint byte matrix and a float gain
 * table padded to tableOutputs_ columns. Writers store their values, mark what changed and request
 * an update. OnUpdate then recomputes only the marked crosspoints, clears the marks and writes the
 * whole table. If the update runs before SetParamWriter has supplied the table writer, unwritten_
 * is set and the table is written when the writer arrives.
 */
#include "modules/processing/mixer/qmodule.h"

#include <cstring>
#include <new>

#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/proc_table_interfaces.h"
#include "modules/processing/matrix/matrix.h"
#include "modules/processing/mixer/actions.h"
#include "modules/processing/mixer/param_and_meter.h"

namespace Mixer {

bool QModule::X_IParamWriter_Gain::Write(const void* value, uint32_t size, int32_t) {
  // A write only stores the value and marks it changed. Every crosspoint product that uses this
  // gain is recomputed on the next update.
  if (!owner_ || !ReadParamWord(value, size, &value_)) return false;
  changed_ = 1;
  owner_->RequestUpdate();
  return true;
}

bool QModule::X_IParamWriter_Crosspoint::Write(const void* value, uint32_t size, int32_t) {
  uint32_t packed = 0;
  if (!owner_ || !ReadParamWord(value, size, &packed)) return false;
  // A row write marks every real column of that input as changed, but leaves both gains untouched.
  owner_->SetCrosspointRow(input_, packed);
  return true;
}

bool QModule::X_IParamWriter_Crosspoint::GetMergeKeyOnOff(bool value, Ref<IUnknown>*) {
  Ref<IMergeAction> candidate;
  if (!owner_ || !CreateActionWhole(owner_->inputs_, owner_->outputs_, &candidate)) return false;
  // The candidate sees the change, but the method always returns false and hands back no key, so
  // crosspoint changes are never merged.
  static_cast<ActionWhole*>(candidate.get())->OfferChange(input_, value);
  return false;
}

bool QModule::Init(ParamAndMeter* const& parameters) {
  if (!QuantizeModule::Init(NullStruct{}) || !parameters) return false;
  parameters_ = parameters;
  inputs_ = parameters->GetInputs();
  outputs_ = parameters->GetOutputs();
  // The bounds are checked again here because the writer arrays hold only kMaxChannels entries.
  if (inputs_ < 1 || inputs_ > kMaxChannels || outputs_ < 1 || outputs_ > kMaxChannels) return false;
  tableOutputs_ = MatrixTableOutputs(outputs_);
  try {
    // Every crosspoint starts off and unmarked, and every coefficient starts at 0.0. An allocation
    // failure makes Init return false.
    crosspoints_.assign(static_cast<size_t>(inputs_), CrosspointRow(static_cast<size_t>(tableOutputs_), 0));
    gainTable_.assign(static_cast<size_t>(inputs_) * static_cast<size_t>(tableOutputs_), 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t i = 0; i < inputs_; ++i) {
    // Each writer is bound before Advise, so any Write it receives already finds its owner and
    // index.
    inputGain_[i].Bind(this, i);
    if (!inputGain_[i].Advise(parameters->ParameterSetAt(parameters->InputSetIndex(i)))) return false;
  }
  for (int32_t j = 0; j < outputs_; ++j) {
    outputGain_[j].Bind(this, j);
    if (!outputGain_[j].Advise(parameters->ParameterSetAt(parameters->OutputSetIndex(j)))) return false;
  }
  for (int32_t i = 0; i < inputs_; ++i) {
    crosspointRows_[i].Bind(this, i);
    if (!crosspointRows_[i].Advise(parameters->ParameterSetAt(parameters->RowSetIndex(i)))) return false;
  }
  return true;
}

int32_t QModule::GetType() { return kMatrixModuleType; }

bool QModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) {
  // The procedure is built with the padded column count, so it expects inputs x tableOutputs_
  // coefficients, which is exactly the size of gainTable_.
  return MatrixHS::CreateProcObjBuilder(inputs_, tableOutputs_, out);
}

bool QModule::SetParamWriter(IProcTableWriter* gains, IProcTableWriter*) {
  gainWriter_ = gains;
  // This writes a table that was computed before any writer existed.
  if (gainWriter_ && unwritten_) {
    gainWriter_->Write(0, gainTable_.data(), static_cast<int32_t>(gainTable_.size() * sizeof(float)));
    unwritten_ = false;
  }
  return true;
}

void QModule::SetCrosspointRow(int32_t input, uint32_t packed) {
  if (input < 0 || input >= inputs_) return;
  CrosspointRow& row = crosspoints_[static_cast<size_t>(input)];
  // The padding columns up to the table's width are no outputs: they keep
  // their switch off and their gain 0.0.
  for (int32_t c = 0; c < outputs_; ++c) {
    // Output c is read from bit 31 - c. For example, 0x81000000 switches on c = 0 and c = 7, which
    // are outputs 1 and 8.
    const uint8_t on = (packed >> (31 - c)) & 1u;
    row[static_cast<size_t>(c)] = static_cast<uint8_t>(on | kCrosspointChanged);
  }
  RequestUpdate();
}

bool QModule::OnUpdate() {
  // The loop also covers padding columns. Their switches stay off, so they are rewritten as 0.0
  // whenever their input's gain changes.
  for (int32_t o = 0; o < tableOutputs_; ++o) {
    X_IParamWriter_OutputGain& output = outputGain_[o];
    for (int32_t i = 0; i < inputs_; ++i) {
      uint8_t& crosspoint = crosspoints_[static_cast<size_t>(i)][static_cast<size_t>(o)];
      const X_IParamWriter_InputGain& input = inputGain_[i];
      if (!(crosspoint & kCrosspointChanged) && !output.Changed() && !input.Changed()) continue;
      gainTable_[static_cast<size_t>(MatrixCoeffIndex(inputs_, i, o))] =
          (crosspoint & kCrosspointOn) ? input.Value() * output.Value() : 0.0f;
      crosspoint = static_cast<uint8_t>(crosspoint & ~kCrosspointChanged);
    }
    // An output's mark is cleared only after its whole column is done. Input marks are cleared
    // after every column, because an input's change reaches all of them.
    output.ClearChanged();
  }
  for (int32_t i = 0; i < inputs_; ++i) inputGain_[i].ClearChanged();

  if (!gainWriter_) {
    // With no writer, the table stays pending until SetParamWriter supplies one.
    unwritten_ = true;
    return true;
  }
  gainWriter_->Write(0, gainTable_.data(), static_cast<int32_t>(gainTable_.size() * sizeof(float)));
  unwritten_ = false;
  return true;
}

bool CreateQModule(const char* name, ParamAndMeter* parameters, Ref<IQuantizedModule>* out) {
  return CreateObject<RCObject2Ex<QModule, ParamAndMeter*>>(parameters, out, name);
}

}  // namespace Mixer
