#pragma once
// The sink through which design modules write their MODULE statements back.
// Nothing in the calculator implements it.

#include <cstdint>

#include "framework/rc_object.h"

struct ISetupTextWriter : IUnknown {
  virtual bool Reserved() = 0;
  virtual bool PutChar(char c) = 0;
  // textFlags: 2 the module name, 0 plain text, 8 a value followed by a
  // separator.
  virtual bool PutText(int32_t textFlags, const char* text) = 0;
  virtual bool PutTaggedText(char tag, const char* text) = 0;
  // flags pass through as each family gives them (a tag character such as
  // 'A' for the module number widens into them); their rendering is the
  // writer's business.
  virtual bool PutInt(int32_t flags, int32_t value) = 0;
};
