/*
 * Checks the three converter kinds against fixed step and value pairs, then the shared-object
 * caches and precedence selection. Each helper asks the get-or-create function for one kind, so
 * repeated helper calls with equal arguments hand back the same shared object. The LinearX helper
 * always passes -999 as the off value. Steps and values are compared exactly; AddSteps results are
 * compared within float tolerance.
 */
#include "params/analog_conv.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/step_test_support.h"

namespace {

Ref<IAnalogConv> Linear(float min, float max, float res, int32_t prec = 0) {
  Ref<IAnalogConv> c;
  RequireStep(GetCnvLinear(min, max, res, prec, &c) && c);
  return c;
}
Ref<IAnalogConv> LinearX(float min, float max, float res, int32_t prec = 0) {
  Ref<IAnalogConv> c;
  RequireStep(GetCnvLinearX(min, max, -999.0f, res, prec, &c) && c);
  return c;
}
Ref<IAnalogConv> Log(float min, float max, float res) {
  Ref<IAnalogConv> c;
  RequireStep(GetCnvLog(min, max, res, 0, &c) && c);
  return c;
}

// One row serves both directions: the first table expects StepToValue(step) == value, the second
// ValueToStep(value) == step.
struct StepCase {
  const char* what;
  Ref<IAnalogConv> conv;
  AnalogStep step;
  float value;
};

// Values are compared bit for bit: these are the figures the DSP receives.
TEST(AnalogConv, StepToValue) {
  const StepCase cases[] = {
      {"linear -6..0 /6", Linear(-6, 0, 6), 0, -6.0f},
      {"linear -6..0 /6", Linear(-6, 0, 6), 0xFFFF, 0.0f},
      {"dBu", LinearX(-60, 12, 0.1f), 0, -999.0f},
      {"dBu", LinearX(-60, 12, 0.1f), 1, -60.0f},
      {"dBu", LinearX(-60, 12, 0.1f), 32768, -24.0f},
      // 720 * float(0.1) - 60 rounds to the float just above 12.
      {"dBu", LinearX(-60, 12, 0.1f), 0xFFFF, 12.000000953674316f},
      // The quotient is rounded to float before the floor; without that
      // rounding this step lands one millisecond lower.
      {"delay 0..3 /0.001", Linear(0, 3, 0.001f), 51019, 2.336000204f},
      {"log 20..20000", Log(20, 20000, 1), 0, 20.0f},
      {"log 20..20000", Log(20, 20000, 1), 1, 21.0f},
      {"log 20..20000", Log(20, 20000, 1), 32768, 633.0f},
      {"log 20..20000", Log(20, 20000, 1), 0xFFFF, 19998.0f},
      // Both depend on 10^e being rounded to float before the multiply.
      {"log 20..20000", Log(20, 20000, 1), 37395, 1031.0f},
      {"log 20..20000", Log(20, 20000, 1), 43219, 1903.0f},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " step " + std::to_string(c.step));
    EXPECT_EQ(c.conv->StepToValue(c.step), c.value);
  }
}

// Values outside the range go to the end steps: -7 to 0 and 40 to 0xFFFF, and in LinearX anything
// below -60, the off value included, to step 0. -3 is halfway across -6..0, 32767.5 steps, and is
// expected at 32767. (60*65535+12)/72 is integer arithmetic giving 54612, the same step as the
// next row. For 1000 Hz, log10(50)/3 * 65535 is about 37113.6, expected as 37114.
TEST(AnalogConv, ValueToStep) {
  const StepCase cases[] = {
      {"linear -6..0 /6", Linear(-6, 0, 6), 0, -7.0f},
      {"linear -6..0 /6", Linear(-6, 0, 6), 0, -6.0f},
      {"linear -6..0 /6", Linear(-6, 0, 6), 0xFFFF, 0.0f},
      {"linear -6..0 /6", Linear(-6, 0, 6), 32767, -3.0f},
      {"dBu", LinearX(-60, 12, 0.1f), 0, -999.0f},
      {"dBu", LinearX(-60, 12, 0.1f), 0, -60.5f},
      {"dBu", LinearX(-60, 12, 0.1f), 1, -60.0f},
      {"dBu", LinearX(-60, 12, 0.1f), 92, -59.9f},
      {"dBu", LinearX(-60, 12, 0.1f), (60 * 65535 + 12) / 72, 0.0f},
      {"dBu", LinearX(-60, 12, 0.1f), 54612, 0.0f},
      {"dBu", LinearX(-60, 12, 0.1f), 0xFFFF, 12.0f},
      {"dBu", LinearX(-60, 12, 0.1f), 0xFFFF, 40.0f},
      {"log 20..20000", Log(20, 20000, 1), 0, 20.0f},
      {"log 20..20000", Log(20, 20000, 1), 37114, 1000.0f},
      {"log 20..20000", Log(20, 20000, 1), 0xFFFF, 20000.0f},
      {"log 20..20000", Log(20, 20000, 1), 0, 10.0f},
      {"log 20..20000", Log(20, 20000, 1), 0, 0.0f},
      {"log 20..20000", Log(20, 20000, 1), 0, -5.0f},
      // log10 is taken of float(x / 20); of the exact quotient this gives 2.
      {"log 20..20000", Log(20, 20000, 1), 3, 20.0063248f},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " value " + std::to_string(c.value));
    EXPECT_EQ(c.conv->ValueToStep(c.value), c.step);
  }
}

// Each step moves by one resolution: 5 steps of 0.1 take -24 to -23.5, and 1 step of 6 takes -6 to
// 0. The Linear kind lands on the grid even with zero steps (-2 becomes 0, the nearer multiple of
// 6 from -6); the log kind does not (100.25 moves to 102.25). Moves stop at either end. In
// LinearX, one step down from -60 reaches the off value, which AddSteps then leaves alone. Clamp
// sends -70 to the off value.
TEST(AnalogConv, AddStepsAndClamp) {
  struct Case {
    const char* what;
    Ref<IAnalogConv> conv;
    float value;
    int32_t steps;
    float moved;
    float clamped;  // Clamp(value)
  };
  const Case cases[] = {
      {"log", Log(20, 20000, 1), 19999.5f, 3, 20000.0f, 19999.5f},
      {"log, not put on the grid", Log(20, 20000, 1), 100.25f, 2, 102.25f, 100.25f},
      {"log", Log(20, 20000, 1), 21.0f, -5, 20.0f, 21.0f},
      {"log below", Log(20, 20000, 1), 5.0f, 0, 20.0f, 20.0f},
      {"linear", Linear(-6, 0, 6), -6.0f, 1, 0.0f, -6.0f},
      {"linear", Linear(-6, 0, 6), -6.0f, -1, -6.0f, -6.0f},
      {"linear", Linear(-6, 0, 6), -2.0f, 0, 0.0f, -2.0f},
      {"linear above", Linear(-6, 0, 6), 3.0f, 0, 0.0f, 0.0f},
      {"dBu", LinearX(-60, 12, 0.1f), -24.0f, 5, -23.5f, -24.0f},
      {"dBu", LinearX(-60, 12, 0.1f), -59.9f, -1, -60.0f, -59.9f},
      {"dBu", LinearX(-60, 12, 0.1f), -60.0f, -1, -999.0f, -60.0f},
      {"dBu, off stays off", LinearX(-60, 12, 0.1f), -999.0f, 3, -999.0f, -999.0f},
      {"dBu", LinearX(-60, 12, 0.1f), 11.95f, 1, 12.0f, 11.95f},
      {"dBu", LinearX(-60, 12, 0.1f), -70.0f, 0, -999.0f, -999.0f},
      {"dBu", LinearX(-60, 12, 0.1f), 13.0f, 0, 12.0f, 12.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.value) + " by " +
                 std::to_string(c.steps));
    EXPECT_FLOAT_EQ(c.conv->AddSteps(c.value, c.steps), c.moved);
    EXPECT_EQ(c.conv->Clamp(c.value), c.clamped);
  }
}

TEST(AnalogConv, OffValueOnlyInTheLinearXKind) {
  EXPECT_TRUE(LinearX(-60, 12, 0.1f)->IsOffValue(-999.0f));
  EXPECT_FALSE(LinearX(-60, 12, 0.1f)->IsOffValue(-60.0f));
  EXPECT_FALSE(Linear(-6, 0, 6)->IsOffValue(-999.0f));
  EXPECT_FALSE(Log(20, 20000, 1)->IsOffValue(-999.0f));
}

// a and b share a key, while precedence 1 makes c a separate converter. After the caches are
// cleared, a still converts, and the same request yields a new object.
TEST(AnalogConv, CachesShareOneObjectPerKey) {
  Ref<IAnalogConv> a = Linear(-6, 0, 6, 0);
  Ref<IAnalogConv> b = Linear(-6, 0, 6, 0);
  Ref<IAnalogConv> c = Linear(-6, 0, 6, 1);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(a.get(), c.get());
  // The same values in another kind are another converter.
  Ref<IAnalogConv> x;
  ASSERT_TRUE(GetCnvLinearX(-6, 0, 0.0f, 6, 0, &x));
  EXPECT_NE(a.get(), x.get());
  Ref<IAnalogConv> y;
  ASSERT_TRUE(GetCnvLinearX(-6, 0, -999.0f, 6, 0, &y));
  EXPECT_NE(x.get(), y.get()) << "the off value is part of the key";

  // Clearing drops only the caches' references.
  ClearAnalogConvCaches();
  EXPECT_EQ(a->StepToValue(0xFFFF), 0.0f);
  Ref<IAnalogConv> d = Linear(-6, 0, 6, 0);
  EXPECT_NE(a.get(), d.get());
}

// own and peer differ in kind but share precedence 0, yet the argument is still chosen, so on a
// tie the other side wins. group wins both ways by precedence 1, and a null argument leaves the
// receiver.
TEST(AnalogConv, SelectHigherPrefersTheOtherOnEqualPrecedence) {
  Ref<IAnalogConv> own = LinearX(-60, 12, 0.1f, 0);
  Ref<IAnalogConv> group = LinearX(-60, 12, 0.1f, 1);
  Ref<IAnalogConv> peer = Linear(-60, 12, 0.1f, 0);
  EXPECT_EQ(own->SelectHigher(group.get()), group.get());
  EXPECT_EQ(group->SelectHigher(own.get()), group.get());
  EXPECT_EQ(own->SelectHigher(peer.get()), peer.get());
  EXPECT_EQ(own->SelectHigher(nullptr), own.get());
}

}  // namespace
