#pragma once
// The graphic equaliser's fixed tables: its parsed parameter text, the
// parameter table over it and the 31 bands' centre frequencies and labels.

#include <cstdint>

#include "dspbuild/setup_param_descriptor.h"

namespace GraphicEQ {

inline constexpr int32_t kBandCount = 31;
// Parameter sets after the bands.
inline constexpr int32_t kBypassSet = 31;
inline constexpr int32_t kMuteSet = 32;
inline constexpr int32_t kSetCount = 33;

// The values of a GEQ statement, as its setup action keeps them.
struct ParamSet {
  float gain[kBandCount] = {};  // dB, band 1 first
  uint8_t bypass = 0;           // 1: the whole equaliser is bypassed
  uint8_t mute = 0;             // 1: the output is muted
};

// "1" .. "31" the band gains, then "32\nBYPASS" and "33\nMUTE".
inline constexpr int32_t kParamCount = 33;
extern const SetupParamDescriptor SetupParamTable[kParamCount];

struct Band {
  float centreFrequency;  // Hz
  const char* label;      // the display title of its level
};
extern const Band Bands[kBandCount];

}  // namespace GraphicEQ
