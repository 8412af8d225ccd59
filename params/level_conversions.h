#pragma once
// Conversions from an analog parameter's value to DSP coefficients: the
// ratio of the 48 kHz sample period to a time, and decibels as linear gains,
// also in Q31 fixed-point scale. The parameter forms read the committed
// value.

#include <cstdint>

struct IUAP_Analog;

// The sample period at 48 kHz as the DSP figures use it: the single-precision
// value, widened.
inline constexpr double kSamplePeriod48k = static_cast<double>(1.0f / 48000.0f);
// Full scale of a Q31 word, 2^31: one more than any int32 holds.
inline constexpr double kQ31FullScale = 2147483648.0;
// Full scale lowered by about 24 dB; fixed at this value, two below the
// rounded 2^31 * 10^(-24/20).
inline constexpr int64_t kQ31Minus24 = 135497056;

float SamplePeriodRatio(IUAP_Analog* parameter);
float SamplePeriodRatioOf(float v);
float OneMinusSamplePeriodRatio(IUAP_Analog* parameter);
float OneMinusSamplePeriodRatioOf(float v);
// 10^(v/20) * 2^31; 0 dB gives 2147483648, beyond the int32 range.
float DbToQ31(IUAP_Analog* parameter);
float DbToQ31Of(float v);
float DbToQ31Minus24(IUAP_Analog* parameter);
float DbToLinear(IUAP_Analog* parameter);
float DbToLinearOf(float v);
