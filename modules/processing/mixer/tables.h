#pragma once
// The standard mixer's fixed tables and its parsed parameter text.

#include <cstdint>
#include <vector>

#include "dspbuild/setup_param_descriptor.h"

namespace Mixer {

// A mixer has at most this many inputs and outputs.
inline constexpr int32_t kMaxChannels = 32;

// A STDMIXER parameter text as read.
struct ParamSet2 {
  int32_t inputs = 0;
  int32_t outputs = 0;
  std::vector<float> inputGain;     // dB, by input
  std::vector<uint8_t> inputMute;   // 1: muted
  std::vector<uint8_t> crosspoint;  // [input x outputs + output], 1: switched on
  std::vector<float> outputGain;    // dB, by output
  std::vector<uint8_t> outputMute;  // 1: muted
};

// The mixer shapes that exist.
struct MixerShape {
  int32_t inputs;
  int32_t outputs;
};
inline constexpr int32_t kMixerShapeCount = 26;
extern const MixerShape MixerShapes[kMixerShapeCount];
bool IsMixerShape(int32_t inputs, int32_t outputs);

// The first parts of the parameter names, by their position.
enum ParameterGroup : int32_t { kGroupIn = 0, kGroupOut = 1, kGroupCrossPoint = 2, kGroupCrossPoint2 = 3 };
inline constexpr int32_t kParameterGroupCount = 4;
extern const char* const ParameterGroupKeywords[kParameterGroupCount];

// The level and mute of one input or output gain set; the stride moves
// channel c to set c.
extern const SetupParamDescriptor LevelMuteEntries[2];
extern const SetupParamStride LevelMuteStride[2];

}  // namespace Mixer
