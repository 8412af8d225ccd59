#pragma once
// The faces of the processing table that blocks and terminals write through.
// Offsets are bytes from the start of the writer's area; every part of the
// table exists in two banks, each at its own DSP base address.

#include <cstdint>

#include "framework/rc_object.h"

struct IDspMemoryAccess;
struct IWorkMemoryAllocator;

// DSP words through which the host and the DSP hand the table over.
inline constexpr uint32_t ActiveTableWord = 0x28570;   // written: the table to run
inline constexpr uint32_t RunningTableWord = 0x28574;  // read: the table running
inline constexpr uint32_t NullTableAddress = 0x2467C;  // the DSP's empty table
// The last word of every laid-out table.
inline constexpr uint32_t ProcTableEndWord = 0x10290;

struct IProcTableWriter : IUnknown {
  // Into both banks; answers the number of bytes written (0 when refused).
  virtual int32_t Write(int32_t offset, const void* data, int32_t size) = 0;
  // As Write, and makes the next update of each bank write these bytes again.
  virtual int32_t WriteForced(int32_t offset, const void* data, int32_t size) = 0;
  // Into each bank the 32-bit value relative + that bank's base address;
  // answers 4.
  virtual int32_t WriteAddress(int32_t offset, int32_t relative) = 0;
  // From the bank being edited.
  virtual void Read(int32_t offset, void* buffer, int32_t size) = 0;
  // From DSP memory, in the bank the DSP runs; false before the first swap.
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

// One DSP's program: built in host memory, laid out once in work memory and
// then kept current in DSP memory bank by bank.
struct IProcTable : IUnknown {
  virtual bool AttachMemory(IDspMemoryAccess* access) = 0;
  // Appends the end word and gives every chunk's banks their DSP addresses.
  virtual bool Concretise(IWorkMemoryAllocator* work) = 0;
  // Points the DSP at its empty table; true even when it is slow to follow.
  virtual bool SwitchToNullTable() = 0;
  // Sends the bank being edited and makes it the running one; false while
  // the DSP has not taken up the previous switch.
  virtual bool Swap() = 0;
};

// A new table and its root chunk's allocator.
bool CreateProcTable(Ref<IProcTable>* table, Ref<IProcTableAllocator>* rootAllocator);
