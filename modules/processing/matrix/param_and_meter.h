#pragma once
// The parameters of a matrix mixer: one gain set per crosspoint (level 0 to
// -60 dB with an off step, and its switch as the mute), the set of input i
// and output j at index i x outputs + j.

#include <cstdint>

#include "dspbuild/param_and_meter.h"
#include "modules/processing/matrix/tables.h"

namespace MatrixHS {

class ParamAndMeter : public ParamAndMeterBase {
 public:
  // The creation record: the first rows of the parsed switches and levels.
  struct SetupParam {
    const uint8_t (*mute)[kMaxChannels];
    const float (*level)[kMaxChannels];
  };

  ParamAndMeter(int32_t inputs, int32_t outputs) : inputs_(inputs), outputs_(outputs) {}
  bool Init(const SetupParam& setup);

  // ((32 x outputs + inputs) << 16) | 11.
  int32_t GetGroupingType() override;

  int32_t GetInputs() const { return inputs_; }
  int32_t GetOutputs() const { return outputs_; }
  int32_t GetCrosspointCount() const { return inputs_ * outputs_; }

  virtual ~ParamAndMeter() = default;

 private:
  int32_t inputs_;
  int32_t outputs_;
};

// inputs and outputs 1 to kMaxChannels.
bool CreateParamAndMeter(int32_t inputs, int32_t outputs, const uint8_t (*mute)[kMaxChannels],
                         const float (*level)[kMaxChannels], Ref<ParamAndMeter>* out);

}  // namespace MatrixHS
