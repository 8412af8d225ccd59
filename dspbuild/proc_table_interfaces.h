#pragma once
// The faces of the processing table that blocks and terminals write through.
// Offsets are bytes from the start of the writer's area; every part of the
// table exists in two banks, each at its own DSP base address.

#include <cstdint>

#include "framework/rc_object.h"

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

struct IProcTableBuilder;
struct IMeterInfo;

// Hands out blocks at the end of one chunk of the table.
struct IProcTableAllocator : IUnknown {
  // The chunk grows by size (0: a builder at the current end, no growth).
  virtual bool Allocate(int32_t size, Ref<IProcTableBuilder>* out) = 0;
  virtual bool Detach() = 0;
};

// One block of a chunk; offsets are relative to the block's start.
struct IProcTableBuilder : IUnknown {
  virtual bool GetWriter(int32_t offset, int32_t size, Ref<IProcTableWriter>* out) = 0;
  virtual bool GetSubBuilder(int32_t offset, int32_t size, Ref<IProcTableBuilder>* out) = 0;
  virtual bool CreateMeterInfo(int32_t type, int32_t offset, int32_t size, Ref<IMeterInfo>* out) = 0;
  virtual bool CreateAddress(int32_t offset, Ref<IProcTableAddress>* out) = 0;
  // A child chunk whose base address each bank keeps at offset.
  virtual bool CreateChild(int32_t offset, Ref<IProcTableAllocator>* out) = 0;
};
