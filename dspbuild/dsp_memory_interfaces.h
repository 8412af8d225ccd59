#pragma once
// The allocators of a DSP's work memory (0x2A000 up to 0x30000) and delay
// memory (from 0x80000000), as procedure objects take their share of them.

#include <cstdint>

#include "framework/rc_object.h"

struct IDspMemoryAccess;

struct IWorkMemoryAllocator : IUnknown {
  // Without align8 the area is 4-byte aligned.
  virtual bool Allocate(uint32_t size, bool align8, uint32_t* address) = 0;
  // Zeroes what was handed out; answers how many bytes.
  virtual uint32_t ZeroFill(IDspMemoryAccess* access) = 0;
};

struct IDelayMemoryAllocator : IUnknown {
  virtual bool Allocate(int32_t size, int32_t* address) = 0;
  virtual uint32_t ZeroFill(IDspMemoryAccess* access) = 0;
};
