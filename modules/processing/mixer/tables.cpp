#include "modules/processing/mixer/tables.h"

namespace Mixer {

// Searched in this order.
//
//   inputs  outputs
const MixerShape MixerShapes[kMixerShapeCount] = {
    {2,      1},
    {4,      4},  {4,  8},  {4,  16},  {4,  24},  {4,  32},
    {8,      4},  {8,  8},  {8,  16},  {8,  24},  {8,  32},
    {16,     4},  {16, 8},  {16, 16},  {16, 24},  {16, 32},
    {24,     4},  {24, 8},  {24, 16},  {24, 24},  {24, 32},
    {32,     4},  {32, 8},  {32, 16},  {32, 24},  {32, 32},
};

bool IsMixerShape(int32_t inputs, int32_t outputs) {
  for (const MixerShape& shape : MixerShapes) {
    if (shape.inputs == inputs && shape.outputs == outputs) return true;
  }
  return false;
}

const char* const ParameterGroupKeywords[kParameterGroupCount] = {
    "1\nIn\nIN",
    "2\nOut\nOUT",
    "3\nCrossPoint\nCROSSPOINT",
    "4\nCrossPoint2\nCROSSPOINT2",
};

//   keyword  set  uap  value type    offset  parser   default  flags
const SetupParamDescriptor LevelMuteEntries[2] = {
    {"1",     0,   0,   kValueAnalog, 0,      nullptr, nullptr, kParamSeparatorFollows},
    {"2",     0,   1,   kValueOnOff,  0,      nullptr, nullptr, 0},
};

//   keyword  set  uap  value type  offset  parser   default  flags
constexpr SetupParamStride LevelMuteStride[2] = {
    {nullptr, 1,   0,   0,          0,      nullptr, nullptr, 0},
    {nullptr, 1,   0,   0,          0,      nullptr, nullptr, 0},
};

}  // namespace Mixer
