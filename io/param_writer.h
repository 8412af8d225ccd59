#pragma once
// The writer through which a converted parameter value reaches its place: a
// word of the processing table, a GPIO pin or a card command. DSP modules
// register writers as listeners of their parameter sets.

#include <cstdint>

#include "framework/rc_object.h"

struct IParamWriter : IUnknown {
  // Takes a converted value of size bytes where it takes effect.
  virtual bool Write(const void* value, uint32_t size, int32_t flag) = 0;
  // Merge keys (faces answering IID_IMergeAction) for writers that can do
  // several set actions at once; false in every writer that cannot.
  virtual bool GetMergeKeyOnOff(bool value, Ref<IUnknown>* key) = 0;
  virtual bool GetMergeKeyAnalog(float value, Ref<IUnknown>* key) = 0;
  virtual bool GetMergeKeyList(uint16_t index, Ref<IUnknown>* key) = 0;

 protected:
  ~IParamWriter() = default;
};
