#pragma once
// The taps of one delay line: tap i is a delay tap set (time and bypass) at
// index i.

#include <cstdint>

#include "dspbuild/param_and_meter.h"

namespace Delay {

class ParamAndMeter : public ParamAndMeterBase {
 public:
  struct SetupParam {
    int32_t taps;
    const float* time;
    const uint8_t* bypass;
  };

  bool Init(const SetupParam& setup);

  // (taps << 16) + 12.
  int32_t GetGroupingType() override;
  int32_t GetTaps() const { return taps_; }

  virtual ~ParamAndMeter() = default;

 private:
  int32_t taps_ = 0;
};

// taps 1 to 8.
bool CreateParamAndMeter(int32_t taps, const float* time, const uint8_t* bypass, Ref<ParamAndMeter>* out);

}  // namespace Delay
