#pragma once
// Step/value converters. An analog parameter keeps its value both in
// engineering units (dB, Hz, seconds) and as a 16-bit step across its range;
// a converter translates between the two, quantises to the parameter's
// resolution and keeps values in range. Converters never change once made and
// are shared: one object per distinct set of construction values.

#include <cstdint>

#include "framework/com_types.h"
#include "framework/ref.h"

using AnalogStep = uint16_t;

struct IAnalogConv : IUnknown {
  virtual float StepToValue(AnalogStep step) = 0;
  virtual AnalogStep ValueToStep(float value) = 0;
  // value moved by `steps` resolutions (negative moves down), kept in range.
  virtual float AddSteps(float value, int32_t steps) = 0;
  // value kept in range, not quantised.
  virtual float Clamp(float value) = 0;
  virtual bool IsOffValue(float value) = 0;
  virtual int32_t GetPrecedence() = 0;
  // other when it is given and its precedence is at least this one's, else
  // this converter. No reference is added: the caller holds both candidates.
  virtual IAnalogConv* SelectHigher(IAnalogConv* other) = 0;

 protected:
  ~IAnalogConv() = default;
};

// The get-or-create functions: each hands out the shared converter for its
// arguments (made on first request) and returns true.
bool GetCnvLog(float min, float max, float resolution, int32_t precedence, Ref<IAnalogConv>* out);
bool GetCnvLinear(float min, float max, float resolution, int32_t precedence,
                  Ref<IAnalogConv>* out);
// Linear over steps 1..0xFFFF with offValue at step 0 and below the minimum.
bool GetCnvLinearX(float min, float max, float offValue, float resolution, int32_t precedence,
                   Ref<IAnalogConv>* out);

// Drops the caches' references; converters still held by parameters live on.
void ClearAnalogConvCaches();
