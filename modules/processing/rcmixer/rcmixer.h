#pragma once
// The room-combining mixer ("RCMIXER"): four rooms, each with a local input,
// an output, a local level with a select switch, a global level and a choice
// of one of four global inputs; a switch between two neighbouring rooms joins
// them, and every room of a joined group hears the same mix. It runs on the
// matrix procedure (modules/processing/matrix/matrix.h) with the local
// inputs A1-A4 and the global inputs A5-A8 into the room outputs B1-B4,
// computing the gains itself.

#include <cstdint>

#include "framework/rc_object.h"

class ConfigTextCursor;
struct IAction;
struct IGUIModule;
struct IModuleSetup;

namespace RCMixer {

// The module factory's creator of "RCMIXER".
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace RCMixer
