#pragma once
// The matrix mixer's fixed tables and its parsed parameter text.

#include <cstdint>

#include "dspbuild/setup_param_descriptor.h"

namespace MatrixHS {

// The record holds this many inputs and outputs at most.
inline constexpr int32_t kMaxChannels = 32;

// A MATRIXHS parameter text as read; rows always hold kMaxChannels entries.
struct ParamSet {
  int32_t inputs = 0;
  int32_t outputs = 0;
  uint8_t mute[kMaxChannels][kMaxChannels] = {};  // [input][output], 1: switched off
  float level[kMaxChannels][kMaxChannels] = {};   // [input][output], dB
};

// The crosspoint of input i and output j is parameter set i x outputs + j:
// its level is slot 0, its switch slot 1. Each table has one entry; the
// stride moves crosspoint k (0-based) to set k.
extern const SetupParamDescriptor CrosspointSwitchEntry[1];
extern const SetupParamDescriptor CrosspointLevelEntry[1];
extern const SetupParamStride CrosspointStride[1];

}  // namespace MatrixHS
