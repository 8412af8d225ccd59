#pragma once
// The ducker family's parsed parameter block and its static tables.

#include <cstdint>

#include "dspbuild/param_and_meter.h"
#include "dspbuild/setup_param_descriptor.h"
#include "modules/dynamics/frame/dynamics_gmodule.h"
#include "modules/dynamics/frame/procedure_variant.h"
#include "modules/dynamics/gate/tables.h"

namespace Ducker {

// What the text's selector word becomes: the ducker always listens to its
// side chain unless the selector parameter is set later.
inline constexpr uint32_t kSideChainSelector = 3;

// The ducker's block has the gate's fields at the gate's places, its
// gateAttack being the ducker's own attack: one record and one row table
// serve both.
using ParamSet = Gate::ParamSet;

// Parameter set k is written through writer face k of the DSP module.
inline constexpr int32_t kSelectorSet = 0;
inline constexpr int32_t kAttackSet = 1;
inline constexpr int32_t kReleaseSet = 2;
inline constexpr int32_t kThresholdSet = 3;
inline constexpr int32_t kRangeSet = 4;
inline constexpr int32_t kDuckerAttackSet = 5;
inline constexpr int32_t kHoldSet = 6;
inline constexpr int32_t kDecaySet = 7;
inline constexpr int32_t kBypassSet = 8;

extern const PPSDescriptor PPSTable[9];
extern const ProcedureVariant ProcedureVariants[10];
extern const DynamicsLevelMuteRow LevelMuteRows[5];

}  // namespace Ducker
