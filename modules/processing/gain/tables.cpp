#include "modules/processing/gain/tables.h"

#include <cstddef>

namespace Gain {

//   keyword                          set  uap  value type    field                       parser   default  flags
const SetupParamDescriptor SetupParamTable[kParamCount] = {
    {"1\nLEVEL\nLevel\nGain\nGAIN",   0,   0,   kValueAnalog, offsetof(ParamSet, level),  nullptr, nullptr, kParamSeparatorFollows},
    {"2\nMUTE\nMute",                 0,   1,   kValueOnOff,  offsetof(ParamSet, mute),   nullptr, nullptr, 0},
};

}  // namespace Gain
