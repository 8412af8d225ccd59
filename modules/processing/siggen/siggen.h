#pragma once
// The signal generator family ("SIGGENERATOR", also "SIGNAL_GENERATOR"): a
// source with one output "B1" that plays a sine, white or pink noise, or a
// sweep,
//   MODULE_NAME : SIGGENERATOR {SinWave}:{1000 [Hz], -6 [dB], OFF};
//   MODULE_NAME : SIGGENERATOR {PinkNoise}:{-20, ON};
//   MODULE_NAME : SIGGENERATOR {Sweep}:{-10, Slow, ON, OFF};
// The kind word decides once which design module is made; only a noise
// module changes kind later, between white and pink.

#include <cstdint>

#include "framework/rc_object.h"

class ConfigTextCursor;
struct IAction;
struct IGUIModule;
struct IMessageList;
struct IModuleSetup;

namespace SignalGenerator {

// The module factory's creator.
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

// The shared list of the kinds' display names ("Sine", "White noise", "Pink
// noise", "Sweep"), made on first request.
bool GetTypeNameList(Ref<IMessageList>* out);
// Drops the shared list; the next request makes it anew.
void ReleaseTypeNameList();

}  // namespace SignalGenerator
