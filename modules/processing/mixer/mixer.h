#pragma once
// The standard mixer ("STDMIXER"): a fixed set of inputs mixed into a fixed
// set of outputs, each input and output with a gain and a mute, each input
// switched onto any of the outputs. It runs on the matrix procedure
// (modules/processing/matrix/matrix.h), computing every crosspoint's gain
// itself.

#include <cstdint>

#include "framework/rc_object.h"

class ConfigTextCursor;
struct IAction;
struct IGUIModule;
struct IModuleSetup;

namespace Mixer {

// The module factory's creator of "STDMIXER".
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace Mixer
