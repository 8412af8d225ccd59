/*
 * Checks the conversions against worked values, first through the value forms and then through
 * analog parameters, which shows that the parameter forms ignore the pending value.
 */
#include "params/level_conversions.h"

#include <gtest/gtest.h>

#include "params/user_accessible_parameter.h"

namespace {

TEST(LevelConversions, DecibelsAndSamplePeriods) {
  struct Case {
    const char* what;
    float got;
    double expected;
    double tolerance;
  };
  // At -6 dB, 10^(-0.3) is about 0.50119, and times 2^31 that is about 1076291389; the tolerance
  // of 128 covers float rounding at that size, where floats are 128 apart.
  const Case cases[] = {
      {"0 dB linear", DbToLinearOf(0.0f), 1.0, 0.0},
      {"-20 dB linear", DbToLinearOf(-20.0f), 0.1, 1e-7},
      {"+6 dB linear", DbToLinearOf(6.0f), 1.9952623, 1e-6},
      // 2^31: one more than int32 holds, exact in float.
      {"0 dB Q31", DbToQ31Of(0.0f), 2147483648.0, 0.0},
      {"-6 dB Q31", DbToQ31Of(-6.0f), 1076291389.0, 128.0},
      {"1 s", SamplePeriodRatioOf(1.0f), 2.0833333e-05, 1e-11},
      {"1 ms", SamplePeriodRatioOf(0.001f), 0.020833333, 1e-8},
      {"1 - ratio of 1 ms", OneMinusSamplePeriodRatioOf(0.001f), 0.97916667, 1e-7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(c.got, c.expected, c.tolerance);
  }
  EXPECT_EQ(kQ31Minus24, 135497056);
  EXPECT_EQ(kSamplePeriod48k, static_cast<double>(1.0f / 48000.0f))
      << "the single-precision period, widened";
}

TEST(LevelConversions, ParameterFormsReadTheCommittedValue) {
  Ref<IUAP_Analog> p;
  ASSERT_TRUE(CreateUapAnalogLinear(-20.0f, -60.0f, 24.0f, 0.1f, 0, &p));
  p->SetValue(0.0f, nullptr, 0, true);  // only the pending side moves
  // The pending 0 dB is ignored, so the committed -20 dB gives 0.1, and 0.1 * 2^31 = 214748364.8.
  EXPECT_FLOAT_EQ(DbToLinear(p.get()), 0.1f);
  EXPECT_FLOAT_EQ(DbToQ31(p.get()), 214748364.8f);

  p->SetValue(24.0f, nullptr, 0, false);
  EXPECT_NEAR(DbToQ31Minus24(p.get()), 2147483648.0, 2147483648.0 * 1e-6)
      << "the lowered scale raised by 24 dB is about full scale";

  p->SetValue(0.0f, nullptr, 0, false);
  EXPECT_EQ(DbToQ31(p.get()), 2147483648.0f);
  // At 0 dB the gain is exactly 1, so both full scales come out unchanged.
  EXPECT_EQ(DbToQ31Minus24(p.get()), 135497056.0f);

  Ref<IUAP_Analog> time;
  ASSERT_TRUE(CreateUapAnalogLinear(0.5f, 0.001f, 1.0f, 0.001f, 0, &time));
  // A committed 0.5 s gives (1/48000)/0.5, about 4.17e-5.
  EXPECT_FLOAT_EQ(SamplePeriodRatio(time.get()), static_cast<float>(kSamplePeriod48k / 0.5));
  EXPECT_FLOAT_EQ(OneMinusSamplePeriodRatio(time.get()),
                  static_cast<float>(1.0 - kSamplePeriod48k / 0.5));
}

}  // namespace
