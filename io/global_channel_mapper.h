#pragma once
// Global channel numbers: one number space for inputs and one for outputs,
// shared by every card of a design. Cards take contiguous blocks in the order
// their I/O modules bind to them; numbers are never given back.

#include <cstdint>

#include "framework/rc_object.h"

// Numbers 0 .. 63 in each direction.
constexpr int32_t kGlobalChannelsPerDirection = 64;

struct IGlobalChannelMapper : IUnknown {
  // Direction 0 takes inputs, any other value outputs. Answers the first
  // number of the new block, or -1 when the block would pass the last number
  // (nothing is taken then). A count of 0 answers the next free number.
  virtual int32_t Allocate(int32_t direction, int32_t count) = 0;
};

// A mapper with nothing taken yet.
bool CreateGlobalChannelMapper(Ref<IGlobalChannelMapper>* out);
