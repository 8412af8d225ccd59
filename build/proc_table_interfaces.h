#pragma once
// The faces of the processing table that blocks and terminals write through.
// Offsets are bytes from the start of the writer's area; every part of the
// table exists in two banks, each at its own DSP base address.

#include <cstdint>

#include "framework/com_types.h"

struct IProcTableWriter : IUnknown {
  // Into both banks; answers the number of bytes written.
  virtual int32_t Write(int32_t offset, const void* data, int32_t size) = 0;
  // As Write, and makes the next update of each bank write these bytes again.
  virtual int32_t WriteForced(int32_t offset, const void* data, int32_t size) = 0;
  // Into each bank the 32-bit value relative + that bank's base address;
  // answers 4.
  virtual int32_t WriteAddress(int32_t offset, int32_t relative) = 0;
  virtual void Read(int32_t offset, void* buffer, int32_t size) = 0;
  virtual bool ReadLive(int32_t offset, void* buffer, int32_t size) = 0;
};

// A place in the table: its offset within the root chunk, which
// IProcTableWriter::WriteAddress turns into each bank's DSP address.
struct IProcTableAddress : IUnknown {
  virtual bool GetAddress(int32_t* out) = 0;
};
