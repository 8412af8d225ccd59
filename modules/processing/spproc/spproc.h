#pragma once
// The speaker processor ("SPPROC"): one input and one output, quantized into
// a chain of other families' DSP modules: "/GAIN", "/LPF", "/HPF",
// "/BandPass" (a filter of 1 to 9 bands) and "/Delay" (one tap).

#include <cstdint>

#include "framework/rc_object.h"

class ConfigTextCursor;
struct IAction;
struct IGroupingInfo;
struct IGUIModule;
struct IModuleSetup;

namespace SpeakerEQ2 {

struct Param;

// The header's parameter sets (preset name, preset flag, alignment delay,
// the low-pass and high-pass edges); set 2, the gain, is placed by the
// module.
bool CreateParamAndMeter(const Param& param, Ref<IGroupingInfo>* out);

// The module factory's creator of "SPPROC".
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace SpeakerEQ2
