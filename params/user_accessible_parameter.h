#pragma once
// The faces of a user-accessible parameter that the display formatters read.
// Only the value getters are declared so far; the parameter model adds the
// rest of each interface (setters, listeners, text) around them.

#include <cstdint>

#include "framework/com_types.h"

struct IUserAccessibleParameter : IUnknown {
 protected:
  ~IUserAccessibleParameter() = default;
};

struct IUAP_Analog : IUserAccessibleParameter {
  // which: 0 committed value, 1 pending value, 2 value as set.
  virtual float GetValue(int32_t which) = 0;
  // Whether the committed (or, with pending, the pending) value is the off
  // value of the parameter's converter.
  virtual bool IsOff(bool pending) = 0;

 protected:
  ~IUAP_Analog() = default;
};

struct IUAP_OnOff : IUserAccessibleParameter {
  // which: 0 and 2 committed state, 1 pending state.
  virtual bool GetValue(int32_t which) = 0;

 protected:
  ~IUAP_OnOff() = default;
};

struct IUAP_List : IUserAccessibleParameter {
  // which: 0 committed index, 1 pending index.
  virtual uint16_t GetIndex(int32_t which) = 0;

 protected:
  ~IUAP_List() = default;
};
