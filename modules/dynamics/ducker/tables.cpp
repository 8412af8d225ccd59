#include "modules/dynamics/ducker/tables.h"

#include <cstddef>

#include "params/custom_param_parsers.h"

namespace Ducker {

// The detector attack starts below its minimum and the release's step is
// its own value: the sets carry them as the DSP routines expect.
//   kind           mask  initial value                      minimum            maximum           step                set
const PPSDescriptor PPSTable[9] = {
    {kPPSSelector,  1, {offsetof(ParamSet, inputSelector), PPSInt(0),          PPSInt(3),        PPSInt(0)},          kSelectorSet},
    {kPPSAttack,    1, {offsetof(ParamSet, attack),        PPSFloat(0.0005f),  PPSFloat(0.1f),   PPSFloat(0.00005f)}, kAttackSet},
    {kPPSRelease,   1, {offsetof(ParamSet, release),       PPSFloat(0.001f),   PPSFloat(1.0f),   PPSFloat(0.08f)},    kReleaseSet},
    {kPPSThreshold, 1, {offsetof(ParamSet, threshold),     PPSFloat(-80.0f),   PPSFloat(0.0f),   PPSFloat(0.5f)},     kThresholdSet},
    {kPPSRange,     1, {offsetof(ParamSet, range),         PPSFloat(-60.0f),   PPSFloat(0.0f),   PPSFloat(0.5f)},     kRangeSet},
    {kPPSAttack,    1, {offsetof(ParamSet, gateAttack),  PPSFloat(0.0005f),  PPSFloat(0.1f),   PPSFloat(0.0005f)},  kDuckerAttackSet},
    {kPPSHold,      1, {offsetof(ParamSet, hold),          PPSFloat(0.0f),     PPSFloat(1.0f),   PPSFloat(0.001f)},   kHoldSet},
    {kPPSDecay,     1, {offsetof(ParamSet, decay),         PPSFloat(0.005f),   PPSFloat(50.0f),  PPSFloat(0.001f)},   kDecaySet},
    {kPPSOnOff,     1, {offsetof(ParamSet, bypass),        PPSInt(0),          PPSInt(0),        PPSInt(0)},          kBypassSet},
};

//   key  capacity  routine  time  work
const ProcedureVariant ProcedureVariants[10] = {
    {0,   1,        0xD43C,  638,  136},
    {0,   2,        0xD0DC,  924,  248},
    {0,   4,        0xCF1C,  1672, 472},
    {0,   8,        0xCD64,  3190, 920},
    {0,   16,       0xD278,  6490, 1816},
    {1,   1,        0xCBC4,  968,  152},
    {1,   2,        0xC500,  1364, 280},
    {1,   4,        0xC000,  2090, 536},
    {1,   8,        0xBB00,  3762, 1048},
    {1,   16,       0xC6C8,  6908, 2072},
};

// The numeric aliases of the rows: Threshold with Bypass, Range, Attack,
// Hold, Decay.
//   level path  second path
const DynamicsLevelMuteRow LevelMuteRows[5] = {
    {"2",        "7"},
    {"3",        nullptr},
    {"4",        nullptr},
    {"5",        nullptr},
    {"6",        nullptr},
};

}  // namespace Ducker
