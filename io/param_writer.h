#pragma once
// The writer through which a converted parameter value reaches its place: a
// word of the processing table, a GPIO pin or a card command. DSP modules
// register writers as listeners of their parameter sets.

#include <cstdint>
#include <cstring>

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

// The 32-bit word or float a parameter set hands a writer whose kind takes
// one; false, with nothing taken, for no value or one too short to hold it.
// Writers of larger records check their own size.
template <class V>
bool ReadParamWord(const void* value, uint32_t size, V* out) {
  static_assert(sizeof(V) == 4, "a parameter word is 32 bits");
  if (!value || size < sizeof(V)) return false;
  std::memcpy(out, value, sizeof(V));
  return true;
}
