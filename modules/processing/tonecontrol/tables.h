#pragma once
// The tone control's parsed parameter text, its fixed bands, its parameter
// table and its level/mute channels.

#include <cstdint>

#include "dspbuild/setup_param_descriptor.h"
#include "modules/processing/filters/record_gmodule.h"

namespace ToneControlEQ {

inline constexpr int32_t kBandCount = 3;

// Low, mid, high.
struct ParamSet {
  float gain[kBandCount] = {};  // dB
  bool bypass[kBandCount] = {};
};

// What the text cannot change: band i is parameter set i.
struct FixedBand {
  float freq;    // Hz
  float q;
  int32_t type;  // FilterBandType
};
extern const FixedBand FixedBands[kBandCount];
// Every band boosts or cuts up to this many dB.
inline constexpr float kGainLimit = 15.0f;
// Given to every band as it stands, outside the -12..-6 the slope parameter
// offers.
inline constexpr float kBandSlope = 6.0f;

inline constexpr int32_t kParamCount = 2 * kBandCount;
extern const SetupParamDescriptor SetupParamTable[kParamCount];

extern const Filters::LevelMuteRow LevelMuteChannels[kBandCount];

extern const Filters::RecordShape Shape;

}  // namespace ToneControlEQ
