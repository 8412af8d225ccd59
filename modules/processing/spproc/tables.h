#pragma once
// The speaker processor's fixed tables: its parsed parameter text, the
// parameter table of the header group, and the parameter sets the header
// makes. The band groups are read with the filter family's band table.

#include <cstdint>

#include "dspbuild/param_and_meter.h"
#include "dspbuild/setup_param_descriptor.h"
#include "modules/processing/filters/tables.h"

namespace SpeakerEQ2 {

inline constexpr int32_t kMinBands = 1;
inline constexpr int32_t kMaxBands = 9;

// The parameter sets of the module's ParamAndMeter.
enum SetIndex : int32_t {
  kSetPresetName = 0,
  kSetPresetFlag = 1,
  kSetGain = 2,  // the gain stage's own set, shared
  kSetAlignmentDelay = 3,
  kSetLowPass = 4,
  kSetHighPass = 5,
  kSetCount = 6,
};

struct Param {
  int32_t bands = 0;
  const char* iniPresetName = "";  // read, never kept
  uint8_t isOrvanePreset = 0;
  float EQGain = 0.0f;          // dB
  float alignmentDelay = 0.0f;
  int32_t lowType = 0;          // crossover type code of the low-pass edge
  float lowFreq = 0.0f;         // Hz
  uint8_t highBypass = 0;       // the low-pass edge's extra switch
  int32_t highType = 0;         // crossover type code of the high-pass edge
  float highFreq = 0.0f;        // Hz
  uint8_t lowBypass = 0;        // the high-pass edge's extra switch
  Filters::BandParam2 band[kMaxBands] = {};
};

// The header group's ten values (and an optional closing comma).
inline constexpr int32_t kHeaderParamCount = 11;
extern const SetupParamDescriptor SetupParamTable[kHeaderParamCount];

// The sets made straight from the header: preset name, preset flag and
// alignment delay.
inline constexpr int32_t kPPSCount = 3;
extern const PPSDescriptor PPSTable[kPPSCount];

// Every band starts with this slope, whatever its group gives, and may
// boost or cut by the limit.
inline constexpr float kBandSlope = -6.0f;
inline constexpr float kBandGainLimit = 18.0f;

}  // namespace SpeakerEQ2
