#pragma once
// The automatic mic mixer's parsed parameter block and its static tables.
// Every channel repeats the same 16 parameter sets at 16 x channel; the
// master sets follow the last channel, at 16 x n.

#include <cstdint>

#include "dspbuild/param_and_meter.h"
#include "dspbuild/setup_param_descriptor.h"
#include "modules/dynamics/frame/dynamics_gmodule.h"
#include "modules/dynamics/frame/pre_filter.h"
#include "params/custom_param_parsers.h"

namespace AutoMicMixerS {

inline constexpr int32_t kMaxChannels = 32;
inline constexpr int32_t kChannelRows = 16;
inline constexpr int32_t kMasterRows = 4;
// Parameter sets per channel; channel c's sets are 16 c .. 16 c + 15.
inline constexpr int32_t kSetsPerChannel = 16;

// The gate control's detect modes (list values of DetechMode).
enum DetectMode : int32_t {
  kThreshold = 0,
  kThresholdWithLastOn = 1,
  kPushToTalk = 2,
  kForced = 3,
};

struct ChannelParams {
  float gain = 0.0f;        // dB
  float threshold = 0.0f;   // dB
  int32_t detechMode = 0;   // DetectMode
  float hysterysis = 1.0f;  // ratio 1 .. 10, written in percent
  uint8_t pushToTalk = 0;
  uint8_t priority = 0;
  float rmsAverage = 0.0f;   // seconds
  float holdTime = 0.0f;     // seconds
  float gateDepth = 0.0f;    // dB
  float duckDepth = 0.0f;    // dB
  float nominalStep = 0.0f;  // dB
  float attackTime = 0.0f;   // seconds
  float decayTime = 0.0f;    // seconds
  float lowFreq = 0.0f;      // pre-filter high-pass, Hz
  float highFreq = 0.0f;     // pre-filter low-pass, Hz
  uint8_t mute = 0;
};

struct ParamSet {
  int32_t channels = 0;  // 1 .. 32
  // Only the first `channels` records are filled by the parser.
  ChannelParams channel[kMaxChannels];
  float gain = 0.0f;  // master gain, dB
  uint8_t nominal = 0;
  uint8_t mute = 0;
  int32_t nom = 0;  // 0 .. 99; the channel count when the text gives none
};

// Master set k is 16 n + k.
inline constexpr int32_t kMasterGainSet = 0;  // slot 0 gain, slot 1 mute
inline constexpr int32_t kMasterNominalSet = 1;
inline constexpr int32_t kMasterNomSet = 2;

// Set k of a channel, as the table's rows make them.
inline constexpr int32_t kPrioritySet = 0;
inline constexpr int32_t kGainSet = 1;  // slot 0 gain, slot 1 mute
inline constexpr int32_t kMuteSet = 2;
inline constexpr int32_t kDetectModeSet = 3;
inline constexpr int32_t kThresholdSet = 4;
inline constexpr int32_t kGateDepthSet = 5;
inline constexpr int32_t kHoldTimeSet = 6;
inline constexpr int32_t kDuckDepthSet = 7;
inline constexpr int32_t kDecayTimeSet = 8;
inline constexpr int32_t kNominalStepSet = 9;
inline constexpr int32_t kLowFreqSet = 10;
inline constexpr int32_t kHighFreqSet = 11;
inline constexpr int32_t kRmsAverageSet = 12;
inline constexpr int32_t kHysterysisSet = 13;
inline constexpr int32_t kAttackTimeSet = 14;
inline constexpr int32_t kPushToTalkSet = 15;

// One channel's rows; applied to channel c through ChannelStride.
extern const SetupParamDescriptor SetupParamTable[kChannelRows];
extern const SetupParamStride ChannelStride[kChannelRows];
// The master rows; their offsets are within ParamSet and their sets follow
// the channels: applied as "channel" n through MasterStride.
extern const SetupParamDescriptor MasterSetupParamTable[kMasterRows];
extern const SetupParamStride MasterStride[kMasterRows];

extern const PPSDescriptor PPSTable[kChannelRows];
extern const PPSDescriptor MasterPPSTable[2];
extern const KeywordValuePair DetectModeNames[4];
extern const DynamicsLevelMuteRow LevelMuteRows[5];
// Every channel's pre-filter: band 0 a high-pass at LowFreq, band 1 a
// low-pass at HighFreq.
inline constexpr int32_t kPreFilterBands = 2;
extern const PreFilterBand PreFilterBands[kPreFilterBands];

}  // namespace AutoMicMixerS
