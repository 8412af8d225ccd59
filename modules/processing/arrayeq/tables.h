#pragma once
// The array equaliser's parsed parameter text, its parameter table and its
// level/mute channels.

#include <cstdint>

#include "dspbuild/setup_param_descriptor.h"
#include "modules/processing/filters/record_gmodule.h"

namespace ArrayEQ {

struct ParamSet {
  float freq = 0.0f;  // Hz
  float tilt = 0.0f;  // the band's Q
  float gain = 0.0f;  // dB
  int32_t type = 0;   // FilterBandType
  bool bypass = false;
  bool custom = false;
  int32_t quantity = 0;  // array elements
  float angle = 0.0f;
};

// The band is parameter set 0, the CUSTOM switch set 1, quantity and angle
// set 2.
inline constexpr int32_t kBandSet = 0;
inline constexpr int32_t kCustomSet = 1;
inline constexpr int32_t kArraySet = 2;

inline constexpr int32_t kParamCount = 8;
extern const SetupParamDescriptor SetupParamTable[kParamCount];

inline constexpr int32_t kChannelCount = 3;
extern const Filters::LevelMuteRow LevelMuteChannels[kChannelCount];

extern const Filters::RecordShape Shape;

}  // namespace ArrayEQ
