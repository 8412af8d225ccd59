#pragma once
// The speaker equaliser's fixed tables: its layouts with their keywords,
// outputs and preset blocks, how a block is cut into the parts its DSP
// modules take, and the words of its one parameter.

#include <cstdint>

namespace SpeakerEQ {

enum Layout : int32_t {
  kSingle = 0,
  kTwoWay = 1,
  kBassArray2x = 2,
  kBassArray4x = 3,
  kLayoutCount = 4,
};

// One layout: its keyword alias string, its outputs, the size of its preset
// block and the delay words at the end of a bass-array block.
struct LayoutRow {
  const char* keyword;
  int32_t outputs;
  uint32_t blockBytes;
  uint32_t delayBytes;
};
extern const LayoutRow Layouts[kLayoutCount];
// The keywords alone, in layout order, for the keyword matcher.
extern const char* const LayoutKeywords[kLayoutCount];

// The filter part every block starts with: a gain word and nine bands of
// coefficients.
inline constexpr int32_t kFilterBands = 9;
inline constexpr uint32_t kGainWordBytes = 4;
inline constexpr uint32_t kCoefficientBytes = 144;
inline constexpr uint32_t kFilterPartBytes = kGainWordBytes + kCoefficientBytes;
// A two-way block goes on with its two crossover bands, each what one
// crossover edge takes.
inline constexpr uint32_t kCrossoverPartBytes = 68;

// The module's parameter names: "1" names nothing, "2" the preset choice.
inline constexpr int32_t kParameterWordCount = 2;
extern const char* const ParameterWords[kParameterWordCount];
inline constexpr int32_t kPresetParameter = 1;

}  // namespace SpeakerEQ
