#pragma once
// The inner faces of the processing table: its chunks and their banks. The
// rest of the model reaches the table through proc_table_interfaces.h only.

#include <cstdint>

#include "dspbuild/proc_table_interfaces.h"

// A part of the table with two banks of its own: the root, or a block area a
// procedure object made with CreateChild. All banks of a chunk have its size.
struct IProcTableChunk : IUnknown {
  virtual int32_t GetSize() = 0;
  // Both banks grow by bytes; refused once the chunk is laid out.
  virtual bool Grow(int32_t bytes) = 0;
  // The chunk's own writer face: offsets from the chunk's start.
  virtual bool GetWriter(Ref<IProcTableWriter>* out) = 0;
  virtual bool CreateChild(int32_t offset, Ref<IProcTableAllocator>* out) = 0;
  virtual bool CreateAddress(int32_t offset, Ref<IProcTableAddress>* out) = 0;
  // On the root chunk only: the end word, then the banks' DSP addresses.
  virtual bool Concretise(IWorkMemoryAllocator* work) = 0;
  // Sends the bank being edited (children first) and hands out its address.
  virtual bool Swap(uint32_t* address) = 0;
  virtual bool AttachMemory(IDspMemoryAccess* access) = 0;
};

// One bank of a chunk: the image the host edits and the shadow of what was
// last written to DSP memory, always of the same length.
struct IProcTableBank : IUnknown {
  // Appends bytes of 0xC5 to image and shadow; answers the new size.
  virtual int32_t Grow(int32_t bytes) = 0;
  virtual bool SetBaseAddress(uint32_t address) = 0;
  virtual uint32_t GetBaseAddress() = 0;
  virtual int32_t Write(int32_t offset, const void* data, int32_t size) = 0;
  // As Write, with the complement in the shadow so that the next update
  // writes the bytes whatever they were.
  virtual int32_t WriteForced(int32_t offset, const void* data, int32_t size) = 0;
  virtual void Read(int32_t offset, void* buffer, int32_t size) = 0;
  virtual bool ReadLive(int32_t offset, void* buffer, int32_t size) = 0;
  virtual bool AttachMemory(IDspMemoryAccess* access) = 0;
  // The whole image the first time, afterwards only the words that changed.
  virtual bool Update() = 0;
};
