#pragma once
// The numbers of the preset and of the parameter set recalled last; -1 when
// none is active.

#include <cstdint>

#include "framework/rc_object.h"

struct IPresetReminder : IUnknown {
  // Stores number and returns the number stored before.
  virtual int32_t Exchange(int32_t number) = 0;
  virtual int32_t Get() = 0;
};

struct IParamsetReminder : IUnknown {
  virtual int32_t Exchange(int32_t number) = 0;
  virtual int32_t Get() = 0;
};

bool CreatePresetReminder(int32_t setup, Ref<IPresetReminder>* out);
bool CreateParamsetReminder(int32_t setup, Ref<IParamsetReminder>* out);
