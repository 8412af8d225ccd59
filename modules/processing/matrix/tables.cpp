#include "modules/processing/matrix/tables.h"

#include <cstddef>

#include "params/custom_param_parsers.h"

namespace MatrixHS {

// The switch reads and shows the crosspoint's passing state: "O" while it
// passes (its mute off), "F" while it is off.
//
//   keyword  set  uap  value type    field                       parser                                     default  flags
const SetupParamDescriptor CrosspointSwitchEntry[1] = {
    {"",      0,   1,   kValueOnOff,  offsetof(ParamSet, mute),   CustomParamParserTable[kCppOppositeOnOff], nullptr, 0},
};
const SetupParamDescriptor CrosspointLevelEntry[1] = {
    {"",      0,   0,   kValueAnalog, offsetof(ParamSet, level),  nullptr,                                   nullptr, 0},
};

//   keyword  set  uap  value type  offset  parser   default  flags
constexpr SetupParamStride CrosspointStride[1] = {
    {nullptr, 1,   0,   0,          0,      nullptr, nullptr, 0},
};

}  // namespace MatrixHS
