#pragma once
// The filter family's fixed tables: the band parameters of a PARAMEQ
// statement, the DSP module type by band count, the level/mute channels of a
// band and the two variants of the IIR filter procedure.

#include <cstdint>

#include "dspbuild/setup_param_descriptor.h"

namespace Filters {

// A filter DSP module holds at most this many bands.
inline constexpr int32_t kMaxBands = 31;

// One band as a PARAMEQ statement writes it.
struct BandParam2 {
  float freq;     // Hz
  float q;
  float gain;     // dB
  float slope;    // dB per octave
  int32_t type;   // FilterBandType, applied as a 16-bit list index
  bool bypass;
};

// Every row addresses set 0; the stride moves band i to set i.
inline constexpr int32_t kBandParamCount = 6;
extern const SetupParamDescriptor BandParamTable[kBandParamCount];
extern const SetupParamStride BandParamStride[kBandParamCount];

// The DSP module type of a filter with that many bands: 0 (no filter
// procedure takes it) for fewer than two or more than kMaxBands.
int32_t QModuleTypeForBands(int32_t bands);

// One level/mute channel: here the four of each band, named within the band
// with '?' in the messages for the band digit; families with fixed channels
// (RecordShape) name full paths and fixed messages.
struct LevelMuteRow {
  const char* level;         // null: the channel has no level
  const char* mute;          // null: the channel has no mute
  const char* levelMessage;
  const char* muteOn;
  const char* muteOff;
};
inline constexpr int32_t kLevelMuteRowsPerBand = 4;
extern const LevelMuteRow LevelMuteRows[kLevelMuteRowsPerBand];

// The IIR filter procedure as EQ_OPTIMIZATION selects it.
struct IirVariant {
  uint32_t routineWord;
  // Bands of the filler module placed between a module and its successor.
  int32_t fillerBands;
  // Processing time (ns) of n modules with B bands in all.
  uint32_t (*time)(uint32_t n, uint32_t bands);
};
const IirVariant& IirVariantFor(bool highQ);

}  // namespace Filters
