/*
 * Computes the level and time conversions in double precision and rounds only the final result to
 * float. Each parameter form reads the parameter's committed value (index 0) and hands it to the
 * matching value form.
 */
#include "params/level_conversions.h"

#include <cmath>

#include "params/user_accessible_parameter.h"

namespace {

// Turns decibels into an amplitude ratio: -20 dB gives 0.1 and +6 dB about 1.995.
double Gain(float db) { return std::pow(10.0, static_cast<double>(db) / 20.0); }

// A null parameter reads as 0, so the decibel forms give unity gain.
float Committed(IUAP_Analog* parameter) { return parameter ? parameter->GetValue(0) : 0.0f; }

}  // namespace

float SamplePeriodRatioOf(float v) { return static_cast<float>(kSamplePeriod48k / v); }
float SamplePeriodRatio(IUAP_Analog* parameter) {
  return SamplePeriodRatioOf(Committed(parameter));
}

float OneMinusSamplePeriodRatioOf(float v) {
  return static_cast<float>(1.0 - kSamplePeriod48k / v);
}
float OneMinusSamplePeriodRatio(IUAP_Analog* parameter) {
  return OneMinusSamplePeriodRatioOf(Committed(parameter));
}

float DbToQ31Of(float v) { return static_cast<float>(Gain(v) * kQ31FullScale); }
float DbToQ31(IUAP_Analog* parameter) { return DbToQ31Of(Committed(parameter)); }

float DbToQ31Minus24(IUAP_Analog* parameter) {
  return static_cast<float>(Gain(Committed(parameter)) * static_cast<double>(kQ31Minus24));
}

float DbToLinearOf(float v) { return static_cast<float>(Gain(v)); }
float DbToLinear(IUAP_Analog* parameter) { return DbToLinearOf(Committed(parameter)); }
