#include "modules/dynamics/gate/tables.h"

#include <cstddef>

#include "params/custom_param_parsers.h"

namespace Gate {

// The detector attack and release (sets 1 and 2) have no row.
//   keyword             set  uap  value type    field                              parser                                 default  flags
const SetupParamDescriptor SetupParamTable[7] = {
    {"1\nInputSelector", 0,   0,   kValueList,   offsetof(ParamSet, inputSelector), CustomParamParserTable[kCppInputLRMS], nullptr, kParamSeparatorFollows},
    {"2\nThreshold",     3,   0,   kValueAnalog, offsetof(ParamSet, threshold),     nullptr,                               nullptr, kParamSeparatorFollows},
    {"3\nRange",         4,   0,   kValueAnalog, offsetof(ParamSet, range),         nullptr,                               nullptr, kParamSeparatorFollows},
    {"4\nAttack",        5,   0,   kValueAnalog, offsetof(ParamSet, gateAttack),    CustomParamParserTable[kCppTime],      nullptr, kParamSeparatorFollows},
    {"5\nHold",          6,   0,   kValueAnalog, offsetof(ParamSet, hold),          CustomParamParserTable[kCppTime],      nullptr, kParamSeparatorFollows},
    {"6\nDecay",         7,   0,   kValueAnalog, offsetof(ParamSet, decay),         CustomParamParserTable[kCppTime],      nullptr, kParamSeparatorFollows},
    {"7\nBypass",        8,   0,   kValueOnOff,  offsetof(ParamSet, bypass),        nullptr,                               nullptr, 0},
};

// The detector attack starts below its minimum and the release's step is
// its own value: the sets carry them as the DSP routines expect.
//   kind           mask  initial value                      minimum            maximum           step                set
const PPSDescriptor PPSTable[9] = {
    {kPPSSelector,  1, {offsetof(ParamSet, inputSelector), PPSInt(0),          PPSInt(3),        PPSInt(0)},          kSelectorSet},
    {kPPSAttack,    1, {offsetof(ParamSet, attack),        PPSFloat(0.0005f),  PPSFloat(0.1f),   PPSFloat(0.00005f)}, kAttackSet},
    {kPPSRelease,   1, {offsetof(ParamSet, release),       PPSFloat(0.001f),   PPSFloat(1.0f),   PPSFloat(0.08f)},    kReleaseSet},
    {kPPSThreshold, 1, {offsetof(ParamSet, threshold),     PPSFloat(-60.0f),   PPSFloat(0.0f),   PPSFloat(0.5f)},     kThresholdSet},
    {kPPSRange,     1, {offsetof(ParamSet, range),         PPSFloat(-70.0f),   PPSFloat(0.0f),   PPSFloat(0.5f)},     kRangeSet},
    {kPPSAttack,    1, {offsetof(ParamSet, gateAttack),    PPSFloat(0.0005f),  PPSFloat(0.1f),   PPSFloat(0.0005f)},  kGateAttackSet},
    {kPPSHold,      1, {offsetof(ParamSet, hold),          PPSFloat(0.0f),     PPSFloat(1.0f),   PPSFloat(0.001f)},   kHoldSet},
    {kPPSDecay,     1, {offsetof(ParamSet, decay),         PPSFloat(0.005f),   PPSFloat(50.0f),  PPSFloat(0.001f)},   kDecaySet},
    {kPPSOnOff,     1, {offsetof(ParamSet, bypass),        PPSInt(0),          PPSInt(0),        PPSInt(0)},          kBypassSet},
};

//   key  capacity  routine  time   work
const ProcedureVariant ProcedureVariants[10] = {
    {0,   1,        0xED20,  492,   136},
    {0,   2,        0xEB30,  708,   248},
    {0,   4,        0xEAFC,  1020,  472},
    {0,   8,        0xEAC0,  1812,  920},
    {0,   16,       0xEB64,  3588,  1816},
    {1,   1,        0xE5D4,  804,   160},
    {1,   2,        0xDC30,  1572,  296},
    {1,   4,        0xD908,  3252,  568},
    {1,   8,        0xD5E0,  4980,  1112},
    {1,   16,       0xDF50,  12516, 2200},
};

//   level path       second path
const DynamicsLevelMuteRow LevelMuteRows[6] = {
    {"Threshold",     "Bypass"},
    {"Range",         nullptr},
    {"Attack",        nullptr},
    {"Hold",          nullptr},
    {"Decay",         nullptr},
    {"InputSelector", nullptr},
};

}  // namespace Gate
