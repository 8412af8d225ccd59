/*
 * Tests for the pooled control value made by CreatePUIValue. They check that its two numbers and
 * origin come back unchanged, and the four combinations of an existing target and force in
 * SetTarget. Float resolution reads only part of a. Linear converters of chosen precedence show
 * which converter decides the scale.
 */
#include <gtest/gtest.h>

#include "control/action_interfaces.h"
#include "framework/step_test_support.h"
#include "params/analog_conv.h"

namespace {

Ref<IPUIValue> MakeValue(int32_t a, int32_t b, IUnknown* target, int32_t origin) {
  Ref<IPUIValue> value;
  // Both the creation call and a non-null result are required before a test goes on.
  RequireStep(CreatePUIValue(a, b, target, origin, &value) && value);
  return value;
}

// A converter over 0..65535 in steps of 1 reads a step as its own number.
Ref<IAnalogConv> Converter(float max, int32_t precedence) {
  Ref<IAnalogConv> c;
  // The step is max / 65535, so step n reads n * max / 65535. With max 65535 a step reads as its
  // own number.
  RequireStep(GetCnvLinear(0.0f, max, max / 65535.0f, precedence, &c) && c);
  return c;
}

TEST(PUIValue, CarriesItsNumbersAndOrigin) {
  // A negative a and INT32_MAX for b must pass through unchanged.
  Ref<IPUIValue> value = MakeValue(-7, 0x7FFFFFFF, nullptr, 266);
  int32_t a = 0, b = 0;
  EXPECT_TRUE(value->GetValues(&a, &b));
  EXPECT_EQ(a, -7);
  EXPECT_EQ(b, 0x7FFFFFFF);
  EXPECT_EQ(value->GetOrigin(), 266);
}

TEST(PUIValue, SetTargetReplacesOnlyAnEmptyTargetUnlessForced) {
  Ref<IAnalogConv> first = Converter(100.0f, 0), second = Converter(200.0f, 0);
  struct Case {
    bool hasTarget;
    bool force;
    bool answer;
    bool replaced;
  };
  // Only the row with an existing target and no force refuses, keeping first.
  constexpr Case kCases[] = {
      {false, false, true, true},
      {false, true, true, true},
      {true, false, false, false},
      {true, true, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "target " << c.hasTarget << " force " << c.force);
    Ref<IPUIValue> value = MakeValue(1, 0, c.hasTarget ? first.get() : nullptr, 0);
    EXPECT_EQ(value->SetTarget(second.get(), c.force), c.answer);
    Ref<IUnknown> target;
    // Every row ends with some target, so GetTarget answers true throughout.
    EXPECT_TRUE(value->GetTarget(&target));
    IUnknown* expected = c.replaced ? static_cast<IUnknown*>(second.get())
                                    : static_cast<IUnknown*>(first.get());
    EXPECT_EQ(target.get(), expected);
  }
}

TEST(PUIValue, ForcedTargetMayBeCleared) {
  Ref<IAnalogConv> conv = Converter(100.0f, 0);
  Ref<IPUIValue> value = MakeValue(1, 0, conv.get(), 0);
  // Forcing a null target clears it: GetTarget then answers false and hands out an empty
  // reference.
  EXPECT_TRUE(value->SetTarget(nullptr, true));
  Ref<IUnknown> target;
  EXPECT_FALSE(value->GetTarget(&target));
  EXPECT_FALSE(target);
}

TEST(PUIValue, ResolveFloatReadsTheLowSixteenBitsOfA) {
  Ref<IAnalogConv> conv = Converter(65535.0f, 0);
  struct Case {
    int32_t a;
    float expected;
  };
  // 0x12340005 reads 5, so the high bits are dropped. -1 becomes 0xFFFF, which is 65535, and
  // 0x10000 becomes step 0.
  constexpr Case kCases[] = {
      {5, 5.0f},
      {0x12340005, 5.0f},
      {-1, 65535.0f},
      {0x10000, 0.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.a);
    float value = -1.0f;
    ASSERT_TRUE(MakeValue(c.a, 0, nullptr, 0)->ResolveFloat(conv.get(), &value));
    EXPECT_FLOAT_EQ(value, c.expected);
  }
}

TEST(PUIValue, ResolveFloatUsesTheConverterOfHigherPrecedence) {
  // The target is the firing source's converter; the given one is the
  // parameter's. Step 0x8000 is half way on either scale.
  Ref<IAnalogConv> wide = Converter(200.0f, 5), narrow = Converter(10.0f, 0);
  struct Case {
    const char* name;
    IAnalogConv* target;
    IAnalogConv* given;
    bool answer;
    float expected;
  };
  // Precedence 5 beats 0, so wide decides whenever both are present: 32768 * 200 / 65535 ≈
  // 100.0015, within the 0.01 tolerance. Narrow alone gives about 5.0.
  const Case kCases[] = {
      {"no target: the given converter", nullptr, narrow.get(), true, 5.0f},
      {"target outranks the given one", wide.get(), narrow.get(), true, 100.0f},
      {"given one outranks the target", narrow.get(), wide.get(), true, 100.0f},
      {"target alone", narrow.get(), nullptr, true, 5.0f},
      {"neither", nullptr, nullptr, false, 0.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    float value = 0.0f;
    // The "neither" row expects false, and its value is not checked.
    EXPECT_EQ(MakeValue(0x8000, 0, c.target, 0)->ResolveFloat(c.given, &value), c.answer);
    if (c.answer) {
      EXPECT_NEAR(value, c.expected, 0.01f);
    }
  }
}

}  // namespace
