#include "modules/processing/spproc/tables.h"

#include <cstddef>

#include "params/custom_param_parsers.h"

namespace SpeakerEQ2 {

// The parser rows read the constant-initialised parser table.
//
//   keyword               set                uap  value type    field                              parser                                   default  flags
const SetupParamDescriptor SetupParamTable[kHeaderParamCount] = {
    {"1\niniPresetName",   kSetPresetName,    0,   kValueNone,   offsetof(Param, iniPresetName),    nullptr,                                 nullptr, kParamSeparatorFollows},
    {"2\nisOrvanePreset",  kSetPresetFlag,    0,   kValueOnOff,  offsetof(Param, isOrvanePreset),   nullptr,                                 nullptr, kParamSeparatorFollows},
    {"3\nEQGain",          kSetGain,          0,   kValueAnalog, offsetof(Param, EQGain),           nullptr,                                 nullptr, kParamSeparatorFollows},
    {"4\nalignmentDelay",  kSetAlignmentDelay,0,   kValueAnalog, offsetof(Param, alignmentDelay),   nullptr,                                 nullptr, kParamSeparatorFollows},
    {"5\nlowType",         kSetLowPass,       6,   kValueList,   offsetof(Param, lowType),          CustomParamParserTable[kCppCrsovrType],  nullptr, kParamSeparatorFollows},
    {"6\nlowFreq",         kSetLowPass,       5,   kValueAnalog, offsetof(Param, lowFreq),          nullptr,                                 nullptr, kParamSeparatorFollows},
    {"7\nhighType",        kSetHighPass,      1,   kValueList,   offsetof(Param, highType),         CustomParamParserTable[kCppCrsovrType],  nullptr, kParamSeparatorFollows},
    {"8\nhighFreq",        kSetHighPass,      0,   kValueAnalog, offsetof(Param, highFreq),         nullptr,                                 nullptr, kParamSeparatorFollows},
    {"9\nlowBypass",       kSetHighPass,      7,   kValueOnOff,  offsetof(Param, lowBypass),        nullptr,                                 nullptr, kParamSeparatorFollows},
    {"10\nhighBypass",     kSetLowPass,       7,   kValueOnOff,  offsetof(Param, highBypass),       nullptr,                                 nullptr, 0},
    {"9999",               kSetNoParameter,   0,   kValueNone,   0,                                 nullptr,                                 "",      kParamFieldWithoutValue},
};

//   kind        arg mask  arguments                                                            set
constexpr PPSDescriptor PPSTable[kPPSCount] = {
    {kPPSString, 0x1,      {offsetof(Param, iniPresetName), 0, 0, 0},                           kSetPresetName},
    {kPPSOnOff,  0x1,      {offsetof(Param, isOrvanePreset), 0, 0, 0},                          kSetPresetFlag},
    {kPPSHold,   0x1,      {offsetof(Param, alignmentDelay), PPSFloat(-40.0f), PPSFloat(0.0f), PPSFloat(0.1f)}, kSetAlignmentDelay},
};

}  // namespace SpeakerEQ2
