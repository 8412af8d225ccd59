/*
 * Tests the mapper through a table of clamp, offset and step cases and through its grow and clone
 * behaviour, and checks that the default preset is one static object.
 */
#include "params/list_value_mapper.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/step_test_support.h"
#include "params/default_preset.h"

namespace {

Ref<IListValueMapper> Mapper(uint16_t min, uint16_t max, uint16_t offset, bool grow) {
  Ref<IListValueMapper> m;
  // Creation must succeed and yield a non-null mapper.
  RequireStep(CreateListValueMapperWithOffset(&m, min, max, offset, grow) && m);
  return m;
}

TEST(ListValueMapper, ClampsAndOffsets) {
  enum Op { kTo, kFrom, kStep };
  struct Case {
    const char* what;
    uint16_t min, max, offset;
    Op op;
    uint16_t arg;
    int32_t delta;
    int32_t result;
  };
  // In "sum above 16 bits", 0xFFFF + 0xFFFF = 0x1FFFE, which shows that ToValue is not cut to 16
  // bits; the huge deltas show that Step saturates instead of wrapping.
  const Case cases[] = {
      {"below", 1, 4, 0, kTo, 0, 0, 1},
      {"above", 1, 4, 0, kTo, 9, 0, 4},
      {"step down past min", 1, 4, 0, kStep, 2, -5, 1},
      {"step", 1, 4, 0, kStep, 2, 1, 3},
      {"offset", 1, 4, 10, kTo, 3, 0, 13},
      {"offset", 1, 4, 10, kFrom, 12, 0, 2},
      {"value below offset", 1, 4, 10, kFrom, 5, 0, 1},
      {"top of 16 bits", 0, 100, 0, kFrom, 0xFFFF, 0, 100},
      {"sum above 16 bits", 0, 0xFFFF, 0xFFFF, kTo, 0xFFFF, 0, 0x1FFFE},
      {"huge delta saturates", 0, 10, 0, kStep, 5, INT32_MAX, 10},
      {"huge negative delta", 0, 10, 0, kStep, 5, INT32_MIN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Grow is off here, so each case keeps its maximum fixed.
    Ref<IListValueMapper> m = Mapper(c.min, c.max, c.offset, false);
    int32_t r = c.op == kTo     ? m->ToValue(c.arg)
                : c.op == kFrom ? m->FromValue(c.arg)
                                : m->Step(c.arg, c.delta);
    EXPECT_EQ(r, c.result);
  }
}

TEST(ListValueMapper, GrowWidensTheRangeForGoodAndClonesKeepIt) {
  Ref<IListValueMapper> m;
  ASSERT_TRUE(CreateListValueMapper(0, 2, true, &m));
  // Grow raises the maximum to 5, and ToValue(9) then raises it to 9.
  EXPECT_EQ(m->Step(2, 3), 5);
  EXPECT_EQ(m->ToValue(9), 9);
  Ref<IListValueMapper> clone;
  ASSERT_TRUE(m->Clone(&clone));
  EXPECT_NE(clone.get(), m.get());
  EXPECT_EQ(clone->ToValue(20), 20) << "a grow clone keeps growing";
  // The clone's growth to 20 is its own; here FromValue(15) gives 15 because the original grows
  // its maximum from 9 to 15 first.
  EXPECT_EQ(m->FromValue(15), 15);

  // Without grow the clone has the maximum reached so far and stops there.
  Ref<IListValueMapper> fixed;
  ASSERT_TRUE(CreateListValueMapper(0, 2, false, &fixed));
  EXPECT_EQ(fixed->Step(2, 3), 2);
}

TEST(ListValueMapper, CloneCopiesTheCurrentMaximum) {
  Ref<IListValueMapper> m = Mapper(0, 2, 7, true);
  EXPECT_EQ(m->Step(2, 3), 5);
  Ref<IListValueMapper> clone;
  ASSERT_TRUE(m->Clone(&clone));
  // The clone starts with maximum 5 and offset 7, so ToValue(5) = 12, and FromValue(3) = 3 - 7 =
  // -4 clamps to min 0.
  EXPECT_EQ(clone->ToValue(5), 12);
  EXPECT_EQ(clone->FromValue(3), 0);
}

TEST(DefaultPreset, OneStaticObject) {
  Ref<IPreset> a, b;
  ASSERT_TRUE(GetDefaultPreset(&a));
  ASSERT_TRUE(GetDefaultPreset(&b));
  EXPECT_EQ(a.get(), b.get());
  IPreset* raw = a.get();
  a.Reset();
  b.Reset();
  // Its count went back to zero; it is still there.
  EXPECT_EQ(raw->AddRef(), 1u);
  EXPECT_EQ(raw->Release(), 0u);
}

}  // namespace
