#pragma once
// The level meters "METER" and "METERHS": a design module with one input per
// channel and no outputs, whose DSP routine measures the peak or RMS level
// of each channel into one meter word per channel.
//
//   Levels (12) : METERHS {PEAK, 2, OFF};
//
// Any run of meter DSP modules shares one procedure block (MeterHSBlock).
// The automatic mic mixer makes the DSP module of its own meter with
// CreateMeterQModule.

#include <cstdint>

#include "framework/rc_object.h"

class ConfigTextCursor;
struct IAction;
struct IGUIModule;
struct IMeterInfoSetup;
struct IModuleSetup;
struct IProcessingParameterSet;
struct IProcObjBuilder;
struct IQuantizedModule;

namespace MeterHS {

inline constexpr int32_t kQModuleType = 49;
// A meter-table entry holds at most 255 words, one per channel.
inline constexpr int32_t kMaxChannels = 255;

// The meter DSP module of another design module: channels own inputs "A1"
// .. "An", its type (0 peak, 1 RMS) and hold switch taken from the caller's
// sets, and its meter handed to meterSetup at allocation. The caller
// registers it with the build. Channel counts outside 1 .. kMaxChannels
// fail.
bool CreateMeterQModule(const char* name, int32_t channels, IProcessingParameterSet* typeSet,
                        IProcessingParameterSet* holdSet, IMeterInfoSetup* meterSetup, Ref<IQuantizedModule>* out);

// The builder that gathers meter DSP modules, any number of them.
bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out);

// The module factory's creator of "METER" and "METERHS".
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace MeterHS
