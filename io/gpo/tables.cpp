#include <cstddef>

#include "io/gpo/gpo.h"

namespace GPO {

//   keyword  set  uap  value type   field                          parser   default  flags
const SetupParamDescriptor SetupParamTable[kGpioPinCount] = {
    {"1",     0,   0,   kValueOnOff, offsetof(ParamSet, pins) + 0, nullptr, nullptr, kParamSeparatorFollows},
    {"2",     1,   0,   kValueOnOff, offsetof(ParamSet, pins) + 1, nullptr, nullptr, kParamSeparatorFollows},
    {"3",     2,   0,   kValueOnOff, offsetof(ParamSet, pins) + 2, nullptr, nullptr, kParamSeparatorFollows},
    {"4",     3,   0,   kValueOnOff, offsetof(ParamSet, pins) + 3, nullptr, nullptr, kParamSeparatorFollows},
    {"5",     4,   0,   kValueOnOff, offsetof(ParamSet, pins) + 4, nullptr, nullptr, kParamSeparatorFollows},
    {"6",     5,   0,   kValueOnOff, offsetof(ParamSet, pins) + 5, nullptr, nullptr, kParamSeparatorFollows},
    {"7",     6,   0,   kValueOnOff, offsetof(ParamSet, pins) + 6, nullptr, nullptr, kParamSeparatorFollows},
    {"8",     7,   0,   kValueOnOff, offsetof(ParamSet, pins) + 7, nullptr, nullptr, 0},
};

}  // namespace GPO
