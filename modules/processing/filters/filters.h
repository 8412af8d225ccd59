#pragma once
// The filter family: the parametric equaliser of a design ("PARAMEQ") and
// the band engine every filter-based family builds on. Other families make
// their band list with CreateParamAndMeter and ParamAndMeter::AddBand, and
// their filter DSP modules with CreateQModule; the IIR filter procedure that
// runs them is in iir_procedure.h.

#include <cstdint>

#include "framework/rc_object.h"

class ConfigTextCursor;
struct IAction;
struct IGroupingInfo;
struct IGUIModule;
struct IModuleSetup;
struct IQuantizedModule;

namespace Filters {

// An empty band list of a filter declared with that many bands.
bool CreateParamAndMeter(int32_t declaredBands, Ref<IGroupingInfo>* out);

// A filter DSP module over the bands of a band list made by
// CreateParamAndMeter: without terminals (the caller hands over its own), or
// with its own input "A1" and output "B1" for sub-modules their parent wires.
bool CreateQModule(const char* name, IGroupingInfo* bands, bool highQ, Ref<IQuantizedModule>* out);
bool CreateQModuleWithTerminals(const char* name, IGroupingInfo* bands, bool highQ, Ref<IQuantizedModule>* out);

// The module factory's creator of "PARAMEQ\nPEQ".
bool CreateGModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                   IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace Filters
