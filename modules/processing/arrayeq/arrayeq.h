#pragma once
// The array equaliser family ("ARRAYEQ1"): one filter band for a loudspeaker
// array with a CUSTOM switch and the array's element quantity and angle. It
// has no DSP module of its own: it runs as a filter module of the band
// engine (modules/processing/filters/).

#include <cstdint>

#include "framework/rc_object.h"

class ConfigTextCursor;
struct IAction;
struct IGUIModule;
struct IModuleSetup;

namespace ArrayEQ {

// The module factory's creator of "ARRAYEQ1".
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace ArrayEQ
