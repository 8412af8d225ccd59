#pragma once
// The compressor family's parsed parameter block and its static tables.

#include <cstdint>

#include "dspbuild/param_and_meter.h"
#include "dspbuild/setup_param_descriptor.h"
#include "modules/dynamics/frame/dynamics_gmodule.h"
#include "modules/dynamics/frame/procedure_variant.h"

namespace Compressor {

struct ParamSet {
  uint32_t stereo = 0;         // 1 stereo
  uint32_t inputSelector = 0;  // detector: 0 L, 1 R, 2 M, 3 S (side chain)
  float threshold = 0.0f;      // dB, -40 .. 0
  float ratio = 1.0f;          // 1 .. 20
  float attack = 0.0f;         // seconds
  float release = 0.0f;        // seconds
  uint8_t bypass = 0;          // 1 bypassed
};

// Parameter set k is written through writer face k of the DSP module.
inline constexpr int32_t kSelectorSet = 0;
inline constexpr int32_t kThresholdSet = 1;
inline constexpr int32_t kRatioSet = 2;
inline constexpr int32_t kAttackSet = 3;
inline constexpr int32_t kReleaseSet = 4;
inline constexpr int32_t kBypassSet = 5;

extern const SetupParamDescriptor SetupParamTable[6];
extern const PPSDescriptor PPSTable[6];
extern const ProcedureVariant ProcedureVariants[10];
extern const DynamicsLevelMuteRow LevelMuteRows[5];

}  // namespace Compressor
