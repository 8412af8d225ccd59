#pragma once
// The crossover family's fixed tables: the band record a statement fills,
// the parameter table of each band kind, the band words of parameter paths
// and the level/mute channels of each crossover size.
//
// A crossover of n outputs keeps its bands high band first: set 0 (and
// record 0) is the high band, set n - 1 the low band. Paths and parameter
// names count the other way: band number k is set n - k, so band 1 is the
// low band.

#include <cstdint>

#include "dspbuild/setup_param_descriptor.h"

namespace Crossover {

// The kinds of band: which edges a band has.
enum BandKind : int32_t {
  kHighBand = 0,  // high-pass edge only
  kMidBand = 1,   // both edges
  kLowBand = 2,   // low-pass edge only
};

inline constexpr int32_t kMinOutputs = 2;
inline constexpr int32_t kMaxOutputs = 4;

// One band as a statement gives it. The edge a band lacks keeps type 0 and
// 20 Hz.
struct BandRecord {
  int32_t kind = kHighBand;
  int32_t hpfType = 0;   // crossover type code, 0 But6 .. 14 Lin48
  float hpfFreq = 20.0f; // Hz
  float gain = 0.0f;     // dB
  uint8_t polarity = 0;  // 1: inverted
  uint8_t mute = 0;      // 1: muted
  int32_t lpfType = 0;
  float lpfFreq = 20.0f;
};

// The bands of one statement in set order, as the setup action keeps them.
struct ParamSet {
  BandRecord band[kMaxOutputs];
};

// The parameter table of a band kind: every row addresses set 0 and the
// stride moves channel i to set i; each band's values come in a record of
// their own. False for a kind outside 0 to 2.
bool BandTableFor(int32_t kind, const SetupParamDescriptor** table, int32_t* count);
// Advances the set by one per channel.
extern const SetupParamStride BandStride[];
// The most rows of any band table: the middle band's.
inline constexpr int32_t kMaxBandParams = 7;

// The band words of a crossover of outputs outputs, in set order ("3\nHIGH\nHigh",
// "2\nMID\nMid\nMID1\nMid1", "1\nLOW\nLow"); null outside 2 to 4.
const char* const* BandWordsFor(int32_t outputs);

// One level/mute channel: the paths of its level and mute parameter and the
// messages they are shown with. Null fields: none.
struct LevelMuteRow {
  const char* level;
  const char* mute;
  const char* levelMessage;
  const char* muteOn;
  const char* muteOff;
};
// Four channels per output; null outside 2 to 4 outputs.
const LevelMuteRow* LevelMuteRowsFor(int32_t outputs);

}  // namespace Crossover
