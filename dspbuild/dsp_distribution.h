#pragma once
// The second phase of the optimizer: the modules, in execution order, are
// grouped into procedure objects and cut into one part per DSP within the
// per-DSP limits; every join that crosses a cut is bridged by an inter-DSP
// link, and the design's totals and the processor's capacity are formed.

#include <array>
#include <cstdint>
#include <span>

#include "dspbuild/optimizer.h"

struct IQuantizedModule;

inline constexpr uint32_t kMaxDspCount = 4;
// What one DSP offers: processing time (ns), delay memory and work memory
// (bytes). A processor of n DSPs offers n times this.
inline constexpr ResourceFigures kDspLimits{20150, 0x1000000, 0x6000};

struct DspDistribution {
  std::array<Ref<IProcedureObjCollection>, kMaxDspCount> collections;
  ResourceFigures totals;
  ResourceFigures capacity;
};

// dspCount from 1 to kMaxDspCount. A design that does not fit is no
// failure: its totals then exceed the capacity.
bool DistributeOverDsps(int32_t dspCount, std::span<IQuantizedModule* const> sorted, DspDistribution* out);

// Raises a DSP's processing-time target to the first load step strictly
// above it; false, with the target at the DSP's limit, once none is left.
bool RaiseDspLoadTarget(uint32_t* target);
