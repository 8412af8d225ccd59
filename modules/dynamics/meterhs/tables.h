#pragma once
// The meter family's parsed parameter block and its descriptor tables.

#include <cstdint>

#include "dspbuild/param_and_meter.h"
#include "dspbuild/setup_param_descriptor.h"

namespace MeterHS {

struct ParamSet {
  int32_t type = 0;     // 0 peak, 1 RMS
  int32_t channel = 0;  // channel count, 1 .. kMaxChannels
  uint8_t hold = 0;     // 1: hold on
};

// The parameter sets by index.
inline constexpr int32_t kTypeSet = 0;
inline constexpr int32_t kChannelSet = 1;
inline constexpr int32_t kHoldSet = 2;

inline constexpr int32_t kParamCount = 3;
extern const SetupParamDescriptor SetupParamTable[kParamCount];
extern const PPSDescriptor PPSTable[kParamCount];

}  // namespace MeterHS
