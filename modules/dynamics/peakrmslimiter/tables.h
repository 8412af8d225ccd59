#pragma once
// The peak/RMS limiter's parsed parameter block, its descriptor tables and
// its procedure variants.

#include <cstdint>

#include "dspbuild/param_and_meter.h"
#include "dspbuild/setup_param_descriptor.h"
#include "modules/dynamics/frame/dynamics_gmodule.h"
#include "modules/dynamics/frame/procedure_variant.h"

namespace PeakRmsLimiter {

struct ParamSet {
  uint32_t stereo = 0;
  int32_t inputSelector = 0;  // 0 L, 1 R, 2 M, 3 S (side chain)
  float pkThreshold = 0.0f;   // dB
  float ratio = 0.0f;
  float pkAttack = 0.0f;      // s
  float pkRelease = 0.0f;     // s
  uint8_t bypass = 0;
  float rmsThreshold = 0.0f;  // dB
  float rmsAttack = 0.0f;     // s
  float rmsRelease = 0.0f;    // s
  uint8_t softClipper = 0;
};

// Parameter sets by index; face k of the DSP module serves set k.
enum SetIndex : int32_t {
  kInputSelectorSet = 0,
  kPkThresholdSet,
  kRatioSet,
  kPkAttackSet,
  kPkReleaseSet,
  kBypassSet,
  kRmsThresholdSet,
  kRmsAttackSet,
  kRmsReleaseSet,
  kSoftClipperSet,
  kSetCount,
};

extern const SetupParamDescriptor SetupParamTable[kSetCount];
extern const PPSDescriptor PPSTable[kSetCount];

inline constexpr int32_t kVariantCount = 8;
extern const ProcedureVariant ProcedureVariants[kVariantCount];

inline constexpr int32_t kLevelMuteRowCount = 8;
extern const DynamicsLevelMuteRow LevelMuteRows[kLevelMuteRowCount];

}  // namespace PeakRmsLimiter
