#pragma once
// The preset that a design's groups and the default preset macro belong to
// unless a named preset is given: one static object with no operations.

#include "framework/com_types.h"
#include "framework/ref.h"

struct IPreset : IUnknown {
 protected:
  ~IPreset() = default;
};

// Hands out the one static default preset, referenced; always true.
bool GetDefaultPreset(Ref<IPreset>* out);
