#pragma once
// The gain family's parsed parameter text and its parameter table.

#include <cstdint>

#include "dspbuild/setup_param_descriptor.h"

namespace Gain {

struct ParamSet {
  float level = 0.0f;  // dB
  uint8_t mute = 0;    // 1: muted
};

// Parameter set 0: its UAP 0 is the level, UAP 1 the mute.
inline constexpr int32_t kParamCount = 2;
extern const SetupParamDescriptor SetupParamTable[kParamCount];

}  // namespace Gain
