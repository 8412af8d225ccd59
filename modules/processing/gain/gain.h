#pragma once
// The gain family: a one-channel level stage with a mute switch ("GAIN").
// The speaker processor builds its gain sub-module with CreateParamAndMeter
// and CreateQModule.

#include <cstdint>

#include "framework/rc_object.h"

class ConfigTextCursor;
struct IAction;
struct IGroupingInfo;
struct IGUIModule;
struct IModuleSetup;
struct IProcObjBuilder;
struct IQuantizedModule;
struct IUnknown;

namespace Gain {

// The level (-60 .. +12 dB with an off step) and mute of one gain stage.
bool CreateParamAndMeter(float level, bool mute, Ref<IGroupingInfo>* out);

// A gain DSP module listening to owner, a list made by CreateParamAndMeter.
// With ownTerminals it has its own "A1" and "B1"; without, it adopts those
// of its design module.
bool CreateQModule(const char* name, IUnknown* owner, bool ownTerminals, Ref<IQuantizedModule>* out);

// The builder that gathers gain DSP modules into one procedure.
bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out);

// The module factory's creator of "GAIN".
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace Gain
