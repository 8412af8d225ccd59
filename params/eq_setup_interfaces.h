#pragma once
// The design-wide equaliser data the SpeakerEQ and ArrayEQ sections load and
// the modules read.

#include "framework/rc_object.h"

struct ISpeakerEQParamSet : IUnknown {};
struct IArrayEQParamSet : IUnknown {};
