#pragma once
// The parameters of a standard mixer: set i is input i's gain, set
// inputs + i the row of input i's crosspoint switches (slot 0 the packed
// row, output 1 in bit 31; slot m the switch of output m), set
// 2 x inputs + j output j's gain. The gains run from -60 to 12 dB with an
// off step; their mute is slot 1.

#include <cstdint>

#include "dspbuild/param_and_meter.h"
#include "modules/processing/mixer/tables.h"

namespace Mixer {

class ParamAndMeter : public ParamAndMeterBase {
 public:
  ParamAndMeter(int32_t inputs, int32_t outputs) : inputs_(inputs), outputs_(outputs) {}
  bool Init(const ParamSet2& record);

  // ((32 x outputs + inputs) << 16) | 23.
  int32_t GetGroupingType() override;

  int32_t GetInputs() const { return inputs_; }
  int32_t GetOutputs() const { return outputs_; }
  int32_t InputSetIndex(int32_t input) const { return input; }
  int32_t RowSetIndex(int32_t input) const { return inputs_ + input; }
  int32_t OutputSetIndex(int32_t output) const { return 2 * inputs_ + output; }

  virtual ~ParamAndMeter() = default;

 private:
  int32_t inputs_;
  int32_t outputs_;
};

// The record must hold an allowed shape with arrays of its sizes.
bool CreateParamAndMeter(const ParamSet2& record, Ref<ParamAndMeter>* out);

}  // namespace Mixer
