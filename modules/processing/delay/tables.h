#pragma once
// The delay family's parsed parameter text, its parameter table and the
// table of its DSP routines.

#include <cstdint>

#include "dspbuild/setup_param_descriptor.h"

namespace Delay {

inline constexpr int32_t kMaxTaps = 8;

struct ParamSet {
  int32_t taps = 0;                // 1, 2, 4 or 8
  float time[kMaxTaps] = {};       // seconds
  uint8_t bypass[kMaxTaps] = {};   // 1: bypassed
};

// Tap i is parameter set i: UAP 0 its time, UAP 1 its bypass; the stride
// moves tap i to set i and to time[i], bypass[i].
inline constexpr int32_t kParamCount = 2;
extern const SetupParamDescriptor SetupParamTable[kParamCount];
extern const SetupParamStride SetupParamStrides[kParamCount];

// One DSP routine: t taps for c delay instances, each instance with its own
// 576000 bytes of delay memory.
struct DelayProcedureVariant {
  int32_t taps;
  int32_t capacity;
  uint32_t routine;
  uint32_t time;   // ns
  uint32_t delay;  // bytes
  uint32_t work;   // bytes
};

inline constexpr int32_t kVariantCount = 19;
extern const DelayProcedureVariant ProcedureVariants[kVariantCount];

// The row for n instances of t taps: one of exactly n, else the smallest
// larger one; null when none has room.
const DelayProcedureVariant* FindDelayVariant(int32_t taps, int32_t instances);

}  // namespace Delay
