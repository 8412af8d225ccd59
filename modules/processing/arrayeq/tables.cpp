#include "modules/processing/arrayeq/tables.h"

#include <cstddef>

#include "params/custom_param_parsers.h"

namespace ArrayEQ {

// An empty CUSTOM field reads as off. The parser row reads the
// constant-initialised parser table, so this table is ready before any
// dynamic initialiser could look at it.
//
//   keyword               set         uap  value type    field                        parser                                  default  flags
const SetupParamDescriptor SetupParamTable[kParamCount] = {
    {"1\nFREQ",            kBandSet,   0,   kValueAnalog, offsetof(ParamSet, freq),     nullptr,                                nullptr, kParamSeparatorFollows},
    {"2\nTILT",            kBandSet,   1,   kValueAnalog, offsetof(ParamSet, tilt),     nullptr,                                nullptr, kParamSeparatorFollows},
    {"3\nGAIN",            kBandSet,   2,   kValueAnalog, offsetof(ParamSet, gain),     nullptr,                                nullptr, kParamSeparatorFollows},
    {"4\nTYPE",            kBandSet,   4,   kValueList,   offsetof(ParamSet, type),     CustomParamParserTable[kCppFilterType], nullptr, kParamSeparatorFollows},
    {"5\nBYPASS",          kBandSet,   5,   kValueOnOff,  offsetof(ParamSet, bypass),   nullptr,                                nullptr, kParamSeparatorFollows},
    {"6\nCUSTOM",          kCustomSet, 0,   kValueOnOff,  offsetof(ParamSet, custom),   nullptr,                                "F",     kParamSeparatorFollows},
    {"7\nQUANTITY\nQTY",   kArraySet,  0,   kValueList,   offsetof(ParamSet, quantity), nullptr,                                nullptr, kParamSeparatorFollows},
    {"8\nANGLE",           kArraySet,  1,   kValueAnalog, offsetof(ParamSet, angle),    nullptr,                                nullptr, 0},
};

// The module finds its parameters under the band part "1>" only, so the
// channels name them with it.
//
//   level       mute        level message  mute on     mute off
const Filters::LevelMuteRow LevelMuteChannels[kChannelCount] = {
    {"1>QTY",    nullptr,    "Qty",         nullptr,    nullptr},
    {"1>ANGLE",  nullptr,    "Angle",       nullptr,    nullptr},
    {nullptr,    "1>BYPASS", nullptr,       "BypassOn", "BypassOff"},
};

//   type word   name prefix  table            entries      channels           channel count
const Filters::RecordShape Shape = {
    "ARRAYEQ1",  "1",         SetupParamTable, kParamCount, LevelMuteChannels, kChannelCount,
};

}  // namespace ArrayEQ
