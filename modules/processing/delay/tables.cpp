/*
 * Holds the delay family's tables. Two descriptors give the tap parameters and their strides, and
 * a list of DSP routine variants is indexed by taps and capacity. FindDelayVariant picks the
 * closest variant that fits.
 */
#include "modules/processing/delay/tables.h"

#include <cstddef>

#include "params/custom_param_parsers.h"

namespace Delay {

//   keyword               set  uap  value type    field                        parser                                   default  flags
const SetupParamDescriptor SetupParamTable[kParamCount] = {
    {"1\nTIME\nTime",      0,   0,   kValueAnalog, offsetof(ParamSet, time),    CustomParamParserTable[kCppDelaySample], nullptr, kParamSeparatorFollows},
    {"2\nBYPASS\nBypass",  0,   1,   kValueOnOff,  offsetof(ParamSet, bypass),  nullptr,                                 nullptr, 0},
};

//   keyword  set  uap  value type  offset         parser   default  flags
const SetupParamStride SetupParamStrides[kParamCount] = {
    {nullptr, 1,   0,   0,          sizeof(float), nullptr, nullptr, 0},
    {nullptr, 1,   0,   0,          1,             nullptr, nullptr, 0},
};

//   taps  capacity  routine  time (ns)  delay bytes  work bytes
constexpr DelayProcedureVariant ProcedureVariants[kVariantCount] = {
    {1, 1, 0x12150, 1034, 576000, 60},
    {1, 2, 0x120DC, 1606, 1152000, 88},
    {1, 4, 0x120A0, 2596, 2304000, 144},
    {1, 8, 0x12068, 4598, 4608000, 256},
    {1, 16, 0x12114, 8668, 9216000, 480},
    {2, 1, 0x12030, 1672, 576000, 76},
    {2, 2, 0x11FBC, 2442, 1152000, 120},
    {2, 4, 0x11F80, 4048, 2304000, 208},
    {2, 8, 0x11F48, 7524, 4608000, 384},
    {2, 16, 0x11FF4, 14432, 9216000, 736},
    {4, 1, 0x11F10, 2420, 576000, 108},
    {4, 2, 0x11E9C, 3894, 1152000, 184},
    {4, 4, 0x11E60, 7216, 2304000, 336},
    {4, 8, 0x11E1C, 13750, 4608000, 640},
    {4, 16, 0x11ED4, 26752, 9216000, 1248},
    {8, 1, 0x11DE0, 3828, 576000, 172},
    {8, 2, 0x11D68, 6930, 1152000, 312},
    {8, 4, 0x11D2C, 13420, 2304000, 592},
    {8, 8, 0x11CF0, 26224, 4608000, 1152},
};

const DelayProcedureVariant* FindDelayVariant(int32_t taps, int32_t instances) {
  const DelayProcedureVariant* best = nullptr;
  for (const DelayProcedureVariant& row : ProcedureVariants) {
    if (row.taps != taps) continue;
    // An exact capacity returns at once. Otherwise the smallest larger capacity is kept whatever
    // the row order. For example, taps 2 with 3 instances gives the capacity-4 row, and taps 8
    // with 9 instances gives null.
    if (row.capacity == instances) return &row;
    if (row.capacity > instances && (!best || row.capacity < best->capacity)) best = &row;
  }
  return best;
}

}  // namespace Delay
