#pragma once
// The general read and setup faces of a design's configuration.

#include <cstdint>

#include "framework/rc_object.h"

struct IQexConfiguration : IUnknown {};

struct IQexConfigSetup : IQexConfiguration {
  // Figures in the order processing time (ns), delay memory (bytes), work
  // memory (bytes): the design's totals and the capacity of its processor.
  virtual bool GetResourceUsage(uint32_t used[3], uint32_t available[3]) = 0;
};
