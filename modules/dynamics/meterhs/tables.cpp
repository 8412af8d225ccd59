#include "modules/dynamics/meterhs/tables.h"

#include <cstddef>

#include "params/custom_param_parsers.h"

namespace MeterHS {

//   keyword                 set          uap  value type    field                         parser                                 default  flags
const SetupParamDescriptor SetupParamTable[kParamCount] = {
    {"1\nTYPE\nType",        kTypeSet,    0,   kValueList,   offsetof(ParamSet, type),     CustomParamParserTable[kCppMeterType], nullptr, kParamSeparatorFollows},
    {"2\nCHANNEL\nChannel",  kChannelSet, 0,   kValueNone,   offsetof(ParamSet, channel),  nullptr,                               nullptr, kParamSeparatorFollows},
    {"3\nHOLD\nHold",        kHoldSet,    0,   kValueOnOff,  offsetof(ParamSet, hold),     nullptr,                               nullptr, 0},
};

// The channel set is a selector fixed at the channel count: value, minimum
// and maximum all come from the count.
//   kind           mask  arguments                                                                                        set
const PPSDescriptor PPSTable[kParamCount] = {
    {kPPSSelector,  0x1,  {offsetof(ParamSet, type), PPSInt(0), PPSInt(1), 0},                                             kTypeSet},
    {kPPSSelector,  0xF,  {offsetof(ParamSet, channel), offsetof(ParamSet, channel), offsetof(ParamSet, channel), 0},      kChannelSet},
    {kPPSOnOff,     0x1,  {offsetof(ParamSet, hold), 0, 0, 0},                                                              kHoldSet},
};

}  // namespace MeterHS
