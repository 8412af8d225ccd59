#include "modules/dynamics/peakrmslimiter/tables.h"

#include <cstddef>

#include "params/custom_param_parsers.h"

namespace PeakRmsLimiter {

//   keyword               set                uap  value type    field                              parser                                 default  flags
const SetupParamDescriptor SetupParamTable[kSetCount] = {
    {"1\nInputSelector",   kInputSelectorSet, 0,   kValueList,   offsetof(ParamSet, inputSelector), CustomParamParserTable[kCppInputLRMS], nullptr, kParamSeparatorFollows},
    {"2\nPkThreshold",     kPkThresholdSet,   0,   kValueAnalog, offsetof(ParamSet, pkThreshold),   nullptr,                               nullptr, kParamSeparatorFollows},
    {"3\nRatio",           kRatioSet,         0,   kValueAnalog, offsetof(ParamSet, ratio),         nullptr,                               nullptr, kParamSeparatorFollows},
    {"4\nPkAttack",        kPkAttackSet,      0,   kValueAnalog, offsetof(ParamSet, pkAttack),      CustomParamParserTable[kCppTime],      nullptr, kParamSeparatorFollows},
    {"5\nPkRelease",       kPkReleaseSet,     0,   kValueAnalog, offsetof(ParamSet, pkRelease),     CustomParamParserTable[kCppTime],      nullptr, kParamSeparatorFollows},
    {"6\nBypass",          kBypassSet,        0,   kValueOnOff,  offsetof(ParamSet, bypass),        nullptr,                               nullptr, kParamSeparatorFollows},
    {"7\nRmsThreshold",    kRmsThresholdSet,  0,   kValueAnalog, offsetof(ParamSet, rmsThreshold),  nullptr,                               nullptr, kParamSeparatorFollows},
    {"8\nRmsAttack",       kRmsAttackSet,     0,   kValueAnalog, offsetof(ParamSet, rmsAttack),     CustomParamParserTable[kCppTime],      nullptr, kParamSeparatorFollows},
    {"9\nRmsRelease",      kRmsReleaseSet,    0,   kValueAnalog, offsetof(ParamSet, rmsRelease),    CustomParamParserTable[kCppTime],      nullptr, kParamSeparatorFollows},
    {"10\nSoftClipper",    kSoftClipperSet,   0,   kValueOnOff,  offsetof(ParamSet, softClipper),   nullptr,                               "F",     0},
};

// Every time set, the releases included, is an attack-kind set.
//   kind             mask  initial value                        minimum                maximum             step                  set
const PPSDescriptor PPSTable[kSetCount] = {
    {kPPSSelector,    0x1,  {offsetof(ParamSet, inputSelector),  PPSInt(0),             PPSInt(3),          0},                   kInputSelectorSet},
    {kPPSLevel,       0x1,  {offsetof(ParamSet, pkThreshold),    PPSFloat(-40.0f),      PPSFloat(0.0f),     PPSFloat(0.5f)},      kPkThresholdSet},
    {kPPSCompRatio,   0x1,  {offsetof(ParamSet, ratio),          PPSFloat(1.0f),        PPSFloat(20.0f),    PPSFloat(0.1f)},      kRatioSet},
    {kPPSAttack,      0x1,  {offsetof(ParamSet, pkAttack),       PPSFloat(0.0005f),     PPSFloat(0.1f),     PPSFloat(0.0005f)},   kPkAttackSet},
    {kPPSAttack,      0x1,  {offsetof(ParamSet, pkRelease),      PPSFloat(0.001f),      PPSFloat(1.0f),     PPSFloat(0.0005f)},   kPkReleaseSet},
    {kPPSOnOff,       0x1,  {offsetof(ParamSet, bypass),         0,                     0,                  0},                   kBypassSet},
    {kPPSLevel,       0x1,  {offsetof(ParamSet, rmsThreshold),   PPSFloat(-40.0f),      PPSFloat(0.0f),     PPSFloat(0.5f)},      kRmsThresholdSet},
    {kPPSAttack,      0x1,  {offsetof(ParamSet, rmsAttack),      PPSFloat(0.5f),        PPSFloat(10.0f),    PPSFloat(0.1f)},      kRmsAttackSet},
    {kPPSAttack,      0x1,  {offsetof(ParamSet, rmsRelease),     PPSFloat(0.5f),        PPSFloat(10.0f),    PPSFloat(0.1f)},      kRmsReleaseSet},
    {kPPSOnOff,       0x1,  {offsetof(ParamSet, softClipper),    0,                     0,                  0},                   kSoftClipperSet},
};

//   key  capacity  routine  time (ns)  work (bytes)
const ProcedureVariant ProcedureVariants[kVariantCount] = {
    {0,   1,        0x9304,  3815,      196},
    {0,   2,        0x8B24,  5519,      368},
    {0,   4,        0x8264,  8519,      712},
    {0,   8,        0x798C,  14135,     1400},
    {1,   1,        0x73D0,  5039,      252},
    {1,   2,        0x739C,  6359,      480},
    {1,   4,        0x7360,  9815,      936},
    {1,   8,        0x7328,  17160,     1848},
};

// The bypass is the only row that is a mute.
//   level  mute
const DynamicsLevelMuteRow LevelMuteRows[kLevelMuteRowCount] = {
    {"1",   nullptr},
    {"2",   nullptr},
    {"4",   nullptr},
    {"5",   nullptr},
    {nullptr, "6"},
    {"7",   nullptr},
    {"8",   nullptr},
    {"9",   nullptr},
};

}  // namespace PeakRmsLimiter
