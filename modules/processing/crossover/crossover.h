#pragma once
// The crossover family: one input split into 2, 3 or 4 bands ("CROSSOVER2",
// "CROSSOVER3", "CROSSOVER4"), each band with its own edges, gain, polarity
// and mute and its own output. Quantized, every band is one member of the
// IIR filter procedure: an edge module (4 filter sections) for the lowest
// and highest band, a middle module (8 sections) for the others.
//
// The speaker equalisers build their crossover edges from the same parts:
// a band list made by CreateParamAndMeter and ParamAndMeter::AddBand, or a
// parameter set of their own that hands its writers the same records, and
// the band modules of CreateQM_XOver_Edge and CreateQM_XOver_Mid. The band
// tables are in tables.h, the band's parameter set in
// params/pps_crossover_sets.h.

#include <cstdint>

#include "framework/rc_object.h"

class ConfigTextCursor;
struct IAction;
struct IGroupingInfo;
struct IGUIModule;
struct IModuleSetup;
struct IOutputTerminal;
struct IProcessingParameterSet;
struct IQuantizedModule;

namespace Crossover {

// An empty band list of a crossover with outputs outputs (2 to 4).
bool CreateParamAndMeter(int32_t outputs, Ref<IGroupingInfo>* out);

// A band module listening to set, which hands its writers the band's gain
// factor and 16 coefficients (edge: 17 floats) or two such halves (middle:
// 34 floats). It has its own input "A1"; it takes output over (keeping its
// name and connections) or, without one, makes its own "B1".
bool CreateQM_XOver_Edge(const char* name, bool highQ, IProcessingParameterSet* set, IOutputTerminal* output,
                         Ref<IQuantizedModule>* out);
bool CreateQM_XOver_Mid(const char* name, bool highQ, IProcessingParameterSet* set, IOutputTerminal* output,
                        Ref<IQuantizedModule>* out);

// The module factory's creators of "CROSSOVER2", "CROSSOVER3" and
// "CROSSOVER4".
bool CreateModule2(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                   IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);
bool CreateModule3(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                   IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);
bool CreateModule4(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                   IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out);

}  // namespace Crossover
