#pragma once
// The tone-control family ("TONECTLEQ", alias "TONECTRLEQ"): a low shelf, a
// mid band and a high shelf at fixed frequencies, each with a gain and a
// bypass. It has no DSP module of its own: it runs as a 3-band filter module
// of the band engine (modules/processing/filters/).

#include <cstdint>

#include "framework/rc_object.h"

class ConfigTextCursor;
struct IAction;
struct IGUIModule;
struct IModuleSetup;

namespace ToneControlEQ {

// The module factory's creator of "TONECTLEQ\nTONECTRLEQ".
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace ToneControlEQ
