#pragma once
// A pre-filter: the filter DSP module a dynamics module puts in front of a
// detector so that it hears a band-limited signal. It has its own input
// "A1" and output "B1", which the caller wires and registers.

#include <cstdint>
#include <span>

#include "framework/rc_object.h"

struct IGroupingInfo;
struct IQuantizedModule;

// One band of a pre-filter, in the order the filter's band list takes it.
struct PreFilterBand {
  float gainLimit;
  float frequency;
  float q;
  float gain;
  float slope;
  int32_t type;  // FilterBandType
  bool bypass;
};

// A filter DSP module named name over a new band list of the bands
// (declaredBands only names the list's parameters); bands receives the
// list, whose values go out with its next update.
bool CreatePreFilter(const char* name, int32_t declaredBands, std::span<const PreFilterBand> bands, bool highQ,
                     Ref<IGroupingInfo>* list, Ref<IQuantizedModule>* filter);
