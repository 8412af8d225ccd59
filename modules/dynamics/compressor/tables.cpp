#include "modules/dynamics/compressor/tables.h"

#include <cstddef>

#include "params/custom_param_parsers.h"

namespace Compressor {

//   keyword             set  uap  value type    field                              parser                                 default  flags
const SetupParamDescriptor SetupParamTable[6] = {
    {"1\nInputSelector", 0,   0,   kValueList,   offsetof(ParamSet, inputSelector), CustomParamParserTable[kCppInputLRMS], nullptr, kParamSeparatorFollows},
    {"2\nThreshold",     1,   0,   kValueAnalog, offsetof(ParamSet, threshold),     nullptr,                               nullptr, kParamSeparatorFollows},
    {"3\nRatio",         2,   0,   kValueAnalog, offsetof(ParamSet, ratio),         nullptr,                               nullptr, kParamSeparatorFollows},
    {"4\nAttack",        3,   0,   kValueAnalog, offsetof(ParamSet, attack),        CustomParamParserTable[kCppTime],      nullptr, kParamSeparatorFollows},
    {"5\nRelease",       4,   0,   kValueAnalog, offsetof(ParamSet, release),       CustomParamParserTable[kCppTime],      nullptr, kParamSeparatorFollows},
    {"6\nBypass",        5,   0,   kValueOnOff,  offsetof(ParamSet, bypass),        nullptr,                               nullptr, 0},
};

//   kind           mask  initial value                      minimum            maximum           step                set
const PPSDescriptor PPSTable[6] = {
    {kPPSSelector,  1, {offsetof(ParamSet, inputSelector), PPSInt(0),          PPSInt(3),        PPSInt(0)},          kSelectorSet},
    {kPPSThreshold, 1, {offsetof(ParamSet, threshold),     PPSFloat(-40.0f),   PPSFloat(0.0f),   PPSFloat(0.1f)},     kThresholdSet},
    {kPPSCompRatio, 1, {offsetof(ParamSet, ratio),         PPSFloat(1.0f),     PPSFloat(20.0f),  PPSFloat(0.1f)},     kRatioSet},
    {kPPSAttack,    1, {offsetof(ParamSet, attack),        PPSFloat(0.0005f),  PPSFloat(0.1f),   PPSFloat(0.0005f)},  kAttackSet},
    {kPPSRelease,   1, {offsetof(ParamSet, release),       PPSFloat(0.005f),   PPSFloat(1.0f),   PPSFloat(0.001f)},   kReleaseSet},
    {kPPSOnOff,     1, {offsetof(ParamSet, bypass),        PPSInt(0),          PPSInt(0),        PPSInt(0)},          kBypassSet},
};

//   key  capacity  routine  time  work
const ProcedureVariant ProcedureVariants[10] = {
    {0,   1,        0xB940,  1034, 108},
    {0,   2,        0xB480,  1298, 192},
    {0,   4,        0xB280,  2244, 360},
    {0,   8,        0xB080,  3784, 696},
    {0,   16,       0xB73C,  7392, 1368},
    {1,   1,        0xAD8C,  1364, 136},
    {1,   2,        0xA274,  1936, 248},
    {1,   4,        0x9CB4,  2882, 472},
    {1,   8,        0x96E0,  4994, 920},
    {1,   16,       0xA640,  8448, 1816},
};

//   level path  second path
const DynamicsLevelMuteRow LevelMuteRows[5] = {
    {"1",        nullptr},
    {"2",        "6"},
    {"3",        nullptr},
    {"4",        nullptr},
    {"5",        nullptr},
};

}  // namespace Compressor
