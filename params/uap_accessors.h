#pragma once
// Placeholder parameters, and one-call access to the parameter in a slot of
// a processing parameter set (or to a parameter held directly) as its typed
// face or its value.

#include <cstdint>

#include "params/processing_parameter_set.h"
#include "params/user_accessible_parameter.h"

struct IRenderingScheme;

// Inert parameters held where a real one is missing, so that holders need
// no null test: values read as 0 (off), setters change nothing, every other
// operation answers false, and an action made from them does nothing. One
// static object each, never freed by its count; always true.
bool GetDummyUapAnalog(Ref<IUAP_Analog>* out);
bool GetDummyUapList(Ref<IUAP_List>* out);
bool GetDummyUapOnOff(Ref<IUAP_OnOff>* out);

// The parameter in slot index of the set as its typed face: false when the
// set is null, the slot empty or the parameter of another kind.
bool GetUapAnalog(IProcessingParameterSet* set, int32_t index, Ref<IUAP_Analog>* out);
bool GetUapOnOff(IProcessingParameterSet* set, int32_t index, Ref<IUAP_OnOff>* out);
bool GetUapList(IProcessingParameterSet* set, int32_t index, Ref<IUAP_List>* out);
bool GetUapCustom(IProcessingParameterSet* set, int32_t index, Ref<IUAP_Custom>* out);

// Its value; *out is left as it was when the answer is false.
bool GetUapAnalogValue(IProcessingParameterSet* set, int32_t index, float* out, int32_t which);
bool GetUapOnOffValue(IProcessingParameterSet* set, int32_t index, bool* out, int32_t which);
bool GetUapListValue(IProcessingParameterSet* set, int32_t index, uint16_t* out, int32_t which);
// size: the bytes out can hold (4 for an address, 200 for a system name).
bool GetUapCustomValue(IProcessingParameterSet* set, int32_t index, void* out, int32_t size);

// Sets its value (analog: with the parameter's own converter).
bool SetUapAnalogValue(IProcessingParameterSet* set, int32_t index, float value, int32_t source,
                       bool pending);
bool SetUapOnOffValue(IProcessingParameterSet* set, int32_t index, bool value, int32_t source,
                      bool pending);
bool SetUapListValue(IProcessingParameterSet* set, int32_t index, uint16_t value, int32_t source,
                     bool pending);

// The parameter's text ("name=value;", or the value alone), any kind.
bool WriteUapText(IProcessingParameterSet* set, int32_t index, bool valueOnly,
                  IRenderingScheme* buffer);

// The same for a parameter held directly: false when it is null or of
// another kind.
bool SetUapAnalog(IUserAccessibleParameter* uap, float value, int32_t source, bool pending);
bool SetUapOnOff(IUserAccessibleParameter* uap, bool value, int32_t source, bool pending);
bool SetUapList(IUserAccessibleParameter* uap, uint16_t value, int32_t source, bool pending);
bool QueryUapAnalogValue(IUserAccessibleParameter* uap, float* out, int32_t which);
bool QueryUapOnOffValue(IUserAccessibleParameter* uap, bool* out, int32_t which);
bool QueryUapListValue(IUserAccessibleParameter* uap, uint16_t* out, int32_t which);
