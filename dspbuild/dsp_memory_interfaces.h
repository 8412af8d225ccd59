#pragma once
// The allocators of a DSP's work memory (0x2A000 up to 0x30000) and delay
// memory (from 0x80000000), as procedure objects take their share of them,
// and the access to a DSP's memory that the host supplies.

#include <cstdint>

#include "framework/rc_object.h"

// DSP byte addresses.
inline constexpr uint32_t WorkMemoryBase = 0x2A000;
inline constexpr uint32_t WorkMemoryEnd = 0x30000;  // one past the last byte
inline constexpr uint32_t DelayMemoryBase = 0x80000000;

// Reaches one DSP's memory. Nothing in the calculator implements it: the host
// that drives a device hands it in. Addresses are DSP byte addresses, sizes
// bytes.
struct IDspMemoryAccess : IUnknown {
  // True only when every byte was read.
  virtual bool Read(uint32_t address, void* buffer, uint32_t size) = 0;
  virtual bool Write(uint32_t address, const void* data, uint32_t size) = 0;
  // Sets size bytes from address to value.
  virtual bool Fill(uint32_t address, uint8_t value, uint32_t size) = 0;
};

struct IWorkMemoryAllocator : IUnknown {
  // Without align8 the area is 4-byte aligned.
  virtual bool Allocate(uint32_t size, bool align8, uint32_t* address) = 0;
  // Zeroes what was handed out; answers how many bytes.
  virtual uint32_t ZeroFill(IDspMemoryAccess* access) = 0;
};

struct IDelayMemoryAllocator : IUnknown {
  // The address is the DSP address's bit pattern (0x80000000 and up).
  virtual bool Allocate(int32_t size, int32_t* address) = 0;
  virtual uint32_t ZeroFill(IDspMemoryAccess* access) = 0;
};

bool CreateWorkMemoryAllocator(Ref<IWorkMemoryAllocator>* out);
bool CreateDelayMemoryAllocator(Ref<IDelayMemoryAllocator>* out);
