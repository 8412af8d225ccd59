#pragma once
// A write stream over a block of the caller's memory.

#include <cstdint>

#include "framework/rc_object.h"

struct ISequentialStreamX : IUnknown {
  virtual bool Clone(Ref<ISequentialStreamX>* out) = 0;
  virtual bool Rewind() = 0;
  // The stream only writes: reading always fails.
  virtual bool Read(void* data, uint32_t n, uint32_t* read) = 0;
  // All or nothing: a write that does not fit is refused.
  virtual bool Write(const void* data, uint32_t n, uint32_t* written) = 0;
  // Bytes written since the start.
  virtual uint32_t GetSize() = 0;
  virtual bool Flush() = 0;
};

// The stream writes into memory[0, size); the memory must outlive it.
bool CreateMemoryStream(char* memory, uint32_t size, Ref<ISequentialStreamX>* out);
