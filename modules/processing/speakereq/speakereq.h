#pragma once
// The speaker equaliser ("SPEAKEREQ"): a preset of the design's SpeakerEQ
// section, chosen by name, run as a nine-band filter (Single), a filter
// feeding two crossover edges (2Way), or a filter feeding a delay with two or
// four taps (2xBass_array, 4xBass_array). The presets' blocks reach the DSP
// modules through the module's one parameter, the preset choice.

#include <cstdint>

#include "framework/rc_object.h"

class ConfigTextCursor;
struct IAction;
struct IGroupingInfo;
struct IGUIModule;
struct IModuleSetup;
struct ISpeakerEQParamGroup_Base;
struct ISpeakerEQParamSet;

namespace SpeakerEQ {

// The preset group of layout 0 to 3 (SINGLE, TWOWAY, BASSARRAY2X,
// BASSARRAY4X).
bool GetPresetGroup(ISpeakerEQParamSet* registry, int32_t layout, Ref<ISpeakerEQParamGroup_Base>* out);

// The parameters of a speaker equaliser of layout whose preset presetText
// names (by id or by name) in registry.
bool CreateParamAndMeter(int32_t layout, const char* presetText, ISpeakerEQParamSet* registry,
                         Ref<IGroupingInfo>* out);

// The module factory's creator of "SPEAKEREQ".
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace SpeakerEQ
