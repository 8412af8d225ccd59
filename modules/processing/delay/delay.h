#pragma once
// The delay family: a delay line with 1, 2, 4 or 8 taps ("DELAY"). The
// speaker equaliser and the speaker processor build their delays with
// CreateQModule and CreateProcObjBuilder.

#include <cstdint>

#include "framework/rc_object.h"

class ConfigTextCursor;
struct IAction;
struct IGUIModule;
struct IModuleSetup;
struct IOutputTerminal;
struct IProcessingParameterSet;
struct IProcObjBuilder;
struct IQuantizedModule;

namespace Delay {

// A delay DSP module over the tap sets [firstSet, lastSet) (1, 2, 4 or 8 of
// them). An empty terminal range leaves it without terminals, to adopt those
// of its design module; otherwise it has its own input "A1" and the given
// outputs in order.
bool CreateQModule(const char* name, IProcessingParameterSet* const* firstSet, IProcessingParameterSet* const* lastSet,
                   IOutputTerminal* const* firstOutput, IOutputTerminal* const* lastOutput,
                   Ref<IQuantizedModule>* out);

// The builder that gathers delay DSP modules of one tap count.
bool CreateProcObjBuilder(int32_t taps, Ref<IProcObjBuilder>* out);

// The module factory's creator of "DELAY".
bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace Delay
