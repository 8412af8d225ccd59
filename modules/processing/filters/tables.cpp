#include "modules/processing/filters/tables.h"

#include <cstddef>

#include "params/custom_param_parsers.h"

namespace Filters {

// The parser row reads the constant-initialised parser table, so this table is
// ready before any dynamic initialiser could look at it.
//
//   keyword        set  uap  value type    field                             parser                                 default  flags
const SetupParamDescriptor BandParamTable[kBandParamCount] = {
    {"1\nFREQ",     0,   0,   kValueAnalog, offsetof(BandParam2, freq),       nullptr,                               nullptr, kParamSeparatorFollows},
    {"2\nQ",        0,   1,   kValueAnalog, offsetof(BandParam2, q),          nullptr,                               nullptr, kParamSeparatorFollows},
    {"3\nGAIN",     0,   2,   kValueAnalog, offsetof(BandParam2, gain),       nullptr,                               nullptr, kParamSeparatorFollows},
    {"4\nSLOPE",    0,   3,   kValueAnalog, offsetof(BandParam2, slope),      nullptr,                               nullptr, kParamSeparatorFollows},
    {"5\nTYPE",     0,   4,   kValueList,   offsetof(BandParam2, type),       CustomParamParserTable[kCppFilterType], nullptr, kParamSeparatorFollows},
    {"6\nBYPASS",   0,   5,   kValueOnOff,  offsetof(BandParam2, bypass),     nullptr,                               nullptr, 0},
};

// Band i is parameter set i; each band's values come in a record of their own.
//
//   keyword  set  uap  value type  offset  parser   default  flags
constexpr SetupParamStride BandParamStride[kBandParamCount] = {
    {nullptr, 1,   0,   0,          0,      nullptr, nullptr, 0},
    {nullptr, 1,   0,   0,          0,      nullptr, nullptr, 0},
    {nullptr, 1,   0,   0,          0,      nullptr, nullptr, 0},
    {nullptr, 1,   0,   0,          0,      nullptr, nullptr, 0},
    {nullptr, 1,   0,   0,          0,      nullptr, nullptr, 0},
    {nullptr, 1,   0,   0,          0,      nullptr, nullptr, 0},
};

namespace {

// By band count: the filter procedure takes 2 to 31 bands as types 3 to 32.
constexpr int32_t kQModuleTypeByBands[kMaxBands + 1] = {
    0,  0,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
};

uint32_t MinResourcesTime(uint32_t, uint32_t bands) { return 42 * bands + 674; }

uint32_t HighQTime(uint32_t n, uint32_t bands) {
  return 5 * (147 + 20 * n + 5 * bands + 12 * ((n + 1) >> 3) + 4 * ((n + 1) >> 2) + 4 * ((bands + 2) >> 1) +
              4 * ((bands + 2) >> 2) + ((bands + 5) >> 2));
}

//   routine word  filler bands  processing time
constexpr IirVariant kMinResources = {0x16860, 2, MinResourcesTime};
constexpr IirVariant kHighQ        = {0x16E40, 3, HighQTime};

}  // namespace

int32_t QModuleTypeForBands(int32_t bands) {
  if (bands < 0 || bands > kMaxBands) return 0;
  return kQModuleTypeByBands[bands];
}

//   level    mute       level message  mute on      mute off
const LevelMuteRow LevelMuteRows[kLevelMuteRowsPerBand] = {
    {"FREQ",  nullptr,   "B? Freq",     nullptr,     nullptr},
    {"Q",     nullptr,   "B? Q",        nullptr,     nullptr},
    {"GAIN",  "BYPASS",  "B? Gain",     "B?BypsOn",  "B?BypsOff"},
    {"TYPE",  nullptr,   "B? Type",     nullptr,     nullptr},
};

const IirVariant& IirVariantFor(bool highQ) { return highQ ? kHighQ : kMinResources; }

}  // namespace Filters
