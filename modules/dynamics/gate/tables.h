#pragma once
// The gate family's parsed parameter block and its static tables.

#include <bit>
#include <cstdint>

#include "dspbuild/param_and_meter.h"
#include "dspbuild/setup_param_descriptor.h"
#include "modules/dynamics/frame/dynamics_gmodule.h"
#include "modules/dynamics/frame/procedure_variant.h"

namespace Gate {

// The detector's own timing, not part of the text. The attack is the word
// the DSP routines were tuned with, one step above the nearest float to
// 0.00005.
inline constexpr float kDetectorAttack = std::bit_cast<float>(0x3851B718u);
inline constexpr float kDetectorRelease = 0.08f;

struct ParamSet {
  uint32_t stereo = 0;         // 1 stereo
  uint32_t inputSelector = 0;  // detector: 0 L, 1 R, 2 M, 3 S (side chain)
  float attack = 0.0f;         // detector attack, seconds
  float release = 0.0f;        // detector release, seconds
  float threshold = 0.0f;      // dB
  float range = 0.0f;          // dB
  float gateAttack = 0.0f;     // seconds (the ducker's attack in a ducker)
  float hold = 0.0f;           // seconds
  float decay = 0.0f;          // seconds
  uint8_t bypass = 0;          // 1 bypassed
};

// Parameter set k is written through writer face k of the DSP module.
inline constexpr int32_t kSelectorSet = 0;
inline constexpr int32_t kAttackSet = 1;
inline constexpr int32_t kReleaseSet = 2;
inline constexpr int32_t kThresholdSet = 3;
inline constexpr int32_t kRangeSet = 4;
inline constexpr int32_t kGateAttackSet = 5;
inline constexpr int32_t kHoldSet = 6;
inline constexpr int32_t kDecaySet = 7;
inline constexpr int32_t kBypassSet = 8;

extern const SetupParamDescriptor SetupParamTable[7];
extern const PPSDescriptor PPSTable[9];
extern const ProcedureVariant ProcedureVariants[10];
extern const DynamicsLevelMuteRow LevelMuteRows[6];

}  // namespace Gate
