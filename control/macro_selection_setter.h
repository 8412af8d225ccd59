#pragma once
// What an action macro calls when it runs, to tell whoever tracks the active
// preset which number the macro stands for.

#include <cstdint>

#include "framework/rc_object.h"

struct IMacroSelectionSetter : IUnknown {
  // Returns the number that was selected before.
  virtual int32_t Select() = 0;
  virtual bool IsSelected() = 0;
};
