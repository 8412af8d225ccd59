/*
 * Quantized matrix module. Init binds one writer to each crosspoint's gain set, and each value a
 * writer is handed goes through WriteCrosspoint into a float table kept in coefficient order.
 * While the procedure's gain writer is absent, writes only fill that table and mark it unwritten.
 * SetParamWriter flushes the whole table once the writer arrives, and later writes go straight
 * through.
 */
#include "modules/processing/matrix/qmodule.h"

#include <cstring>
#include <new>

#include "dspbuild/proc_table_interfaces.h"
#include "modules/processing/matrix/matrix.h"
#include "modules/processing/matrix/param_and_meter.h"

namespace MatrixHS {

bool QModule::X_IParamWriter_Crosspoint::Write(const void* value, uint32_t size, int32_t) {
  float gain = 0.0f;
  // A writer that was never bound is refused, as is a value ReadParamWord does not read as a
  // float; the tests show a 2-byte value refused.
  if (!owner_ || !ReadParamWord(value, size, &gain)) return false;
  return owner_->WriteCrosspoint(input_, output_, gain);
}

bool QModule::Init(ParamAndMeter* const& crosspoints) {
  if (!QuantizeModule::Init(NullStruct{}) || !crosspoints) return false;
  crosspoints_ = crosspoints;
  inputs_ = crosspoints->GetInputs();
  outputs_ = crosspoints->GetOutputs();
  const int32_t count = crosspoints->GetCrosspointCount();
  try {
    // The table is sized by MatrixTableOutputs, not by the output count. A 5 x 5 matrix holds 5 x
    // 8 floats, all starting at 0.
    gains_.assign(static_cast<size_t>(inputs_) * static_cast<size_t>(MatrixTableOutputs(outputs_)), 0.0f);
    // A failure to allocate either buffer makes Init return false instead of letting the exception
    // out.
    writers_.reset(new X_IParamWriter_Crosspoint[static_cast<size_t>(count)]);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t i = 0; i < inputs_; ++i) {
    for (int32_t j = 0; j < outputs_; ++j) {
      X_IParamWriter_Crosspoint& writer = writers_[static_cast<size_t>(i * outputs_ + j)];
      writer.Bind(this, i, j);
      // Init fails as soon as the set at i x outputs + j does not take its listener.
      if (!writer.Advise(crosspoints->ParameterSetAt(i * outputs_ + j))) return false;
    }
  }
  return true;
}

int32_t QModule::GetType() { return kMatrixModuleType; }

bool QModule::CreateProcObjBuilder(Ref<IProcObjBuilder>* out) {
  return MatrixHS::CreateProcObjBuilder(inputs_, outputs_, out);
}

bool QModule::SetParamWriter(IProcTableWriter* gains, IProcTableWriter*) {
  gainWriter_ = gains;
  // The table is written only when some crosspoint changed before a writer existed. With nothing
  // pending, the procedure's table is left as the procedure set it.
  if (gainWriter_ && unwritten_) {
    gainWriter_->Write(0, gains_.data(), static_cast<int32_t>(gains_.size() * sizeof(float)));
    unwritten_ = false;
  }
  return true;
}

bool QModule::WriteCrosspoint(int32_t input, int32_t output, float gain) {
  if (input < 0 || input >= inputs_ || output < 0 || output >= outputs_) return false;
  // Coefficient order, not row order, decides the place. In a 5 x 5 matrix, input 1 into output 4
  // goes to element 4 x 5 x 1 + 4 x 1 + 0 = 24.
  const int32_t index = MatrixCoeffIndex(inputs_, input, output);
  gains_[static_cast<size_t>(index)] = gain;
  if (!gainWriter_) {
    unwritten_ = true;
    return true;
  }
  // The offset is in bytes, one float per element.
  gainWriter_->Write(4 * index, &gain, sizeof gain);
  return true;
}

bool CreateQModule(const char* name, ParamAndMeter* crosspoints, Ref<IQuantizedModule>* out) {
  return CreateObject<RCObject2Ex<QModule, ParamAndMeter*>>(crosspoints, out, name);
}

}  // namespace MatrixHS
