#pragma once
// The graphic equaliser family ("GEQ"): 31 third-octave band gains from
// 20 Hz to 20 kHz, a bypass and a mute, run by the IIR filter procedure as
// one 31-band filter that writes every change at once.

#include <cstdint>

#include "framework/rc_object.h"

class ConfigTextCursor;
struct IAction;
struct IGroupingInfo;
struct IGUIModule;
struct IModuleSetup;
struct IQuantizedModule;

namespace GraphicEQ {

// What the band list is made from: the 31 gains (dB, band 1 first), the
// bypass and the mute.
struct SetupParam {
  const float* gains;
  bool bypass;
  bool mute;
};

// Sets 0 to 30 the bands, 31 the bypass, 32 the mute.
bool CreateParamAndMeter(const SetupParam& setup, Ref<IGroupingInfo>* out);

// The DSP module over a band list made by CreateParamAndMeter; it has no
// terminals of its own and adopts those of its design module.
bool CreateQModule(const char* name, IGroupingInfo* bands, bool highQ, Ref<IQuantizedModule>* out);

// The module factory's creator of "GEQ\nGRAPHIC_EQ".
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace GraphicEQ
