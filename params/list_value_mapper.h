#pragma once
// A list parameter's index kept inside its range, and translated to the
// value the processing side receives by a fixed offset. With grow set the
// range widens upward to take any larger value instead of cutting it.

#include <cstdint>

#include "framework/com_types.h"
#include "framework/ref.h"

struct IListValueMapper : IUnknown {
  // Clamped index plus the offset, not cut to 16 bits.
  virtual int32_t ToValue(uint16_t index) = 0;
  // Clamped value minus the offset.
  virtual uint16_t FromValue(uint16_t value) = 0;
  // Clamped index + delta.
  virtual uint16_t Step(uint16_t index, int32_t delta) = 0;
  // A new mapper with this one's minimum, current maximum, offset and grow.
  virtual bool Clone(Ref<IListValueMapper>* out) = 0;

 protected:
  ~IListValueMapper() = default;
};

bool CreateListValueMapper(uint16_t min, uint16_t max, bool grow, Ref<IListValueMapper>* out);
bool CreateListValueMapperWithOffset(Ref<IListValueMapper>* out, uint16_t min, uint16_t max,
                                     uint16_t offset, bool grow);
