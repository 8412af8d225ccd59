/*
 * Checks ExtendedAddress arithmetic and ordering, AddressRangeList merging and bounds, and
 * ImageSection sizing through tables of cases. Results are turned into text by the Show helpers
 * and compared with expected strings, so a failure prints the whole value, and SCOPED_TRACE names
 * the case that broke.
 */
#include "programmer/firmware/address_range.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using EA = ExtendedAddress;

// Infinite kinds print by name whatever their value holds; finite ones print as 0x and upper-case
// hex, the form every expected string uses.
std::string Show(const EA& a) {
  if (a.kind == EA::kMinusInfinity) return "-inf";
  if (a.kind == EA::kPlusInfinity) return "+inf";
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", a.value);
  return text;
}

// Ranges print in list order, so one expected string checks both the merging and the ascending
// order.
std::string Show(const AddressRangeList& list) {
  std::string out;
  for (const AddressRange& r : list.Ranges()) {
    out += '[';
    out += Show(r.first);
    out += ',';
    out += Show(r.last);
    out += ']';
    if (r.mark != 0) out += "(marked)";
  }
  return out;
}

TEST(ExtendedAddressTest, AddAndSubRunOffIntoInfinity) {
  struct Case {
    EA start;
    bool add;
    uint32_t n;
    const char* expected;
  };
  // Traces: 0xFFFFFFFF + 1 wraps to 0, not above the old value, so it becomes +inf; 5 + (-6) goes
  // to SubUnsigned(6), where 5 - 6 wraps to 0xFFFFFFFF, not below 5, so it becomes -inf;
  // 0x80000000 + 0x80000000 negates to itself and goes through SubUnsigned once, landing on 0.
  const Case cases[] = {
      {EA(0x100), true, 1, "0x101"},
      {EA(0x100), false, 1, "0xFF"},
      {EA(0x100), true, 0, "0x100"},
      {EA(0xFFFFFFFE), true, 1, "0xFFFFFFFF"},
      {EA(0xFFFFFFFF), true, 1, "+inf"},
      {EA(0), false, 1, "-inf"},
      {EA(1), false, 1, "0x0"},
      // A negative n, read as signed, moves the other way.
      {EA(0x100), true, static_cast<uint32_t>(-0x10), "0xF0"},
      {EA(0x100), false, static_cast<uint32_t>(-0x10), "0x110"},
      {EA(5), true, static_cast<uint32_t>(-6), "-inf"},
      // -2^31 is its own negation; it must still move, and only once.
      {EA(0x80000000), true, 0x80000000, "0x0"},
      {EA(0x7FFFFFFF), false, 0x80000000, "0xFFFFFFFF"},
      {EA(0x80000000), false, 0x80000000, "+inf"},
      // Infinite addresses stay where they are.
      {EA::MinusInfinity(), true, 5, "-inf"},
      {EA::PlusInfinity(), false, 5, "+inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.start) + (c.add ? " + " : " - ") + std::to_string(c.n));
    EA a = c.start;
    if (c.add) {
      a.Add(c.n);
    } else {
      a.Sub(c.n);
    }
    EXPECT_EQ(Show(a), c.expected);
  }
}

TEST(ExtendedAddressTest, OrdersInfinitiesAroundUnsignedValues) {
  // All 49 pairs are compared against index order, including the step from 0x7FFFFFFF to
  // 0x80000000 that a signed compare would reverse.
  const EA ordered[] = {EA::MinusInfinity(), EA(0), EA(1), EA(0x7FFFFFFF), EA(0x80000000),
                        EA(0xFFFFFFFF), EA::PlusInfinity()};
  for (size_t i = 0; i < std::size(ordered); ++i) {
    for (size_t j = 0; j < std::size(ordered); ++j) {
      SCOPED_TRACE(Show(ordered[i]) + " vs " + Show(ordered[j]));
      EXPECT_EQ(ordered[i].Less(ordered[j]), i < j);
      EXPECT_EQ(ordered[i].Greater(ordered[j]), i > j);
      EXPECT_EQ(ordered[i].Equal(ordered[j]), i == j);
      EXPECT_EQ(ordered[i].LessOrEqual(ordered[j]), i <= j);
      EXPECT_EQ(ordered[i].GreaterOrEqual(ordered[j]), i >= j);
    }
  }
  // The value of an infinite address plays no part.
  EA a = EA::PlusInfinity();
  EA b = EA::PlusInfinity();
  // Equal stops at the kind when it is not finite, so differing values still compare equal.
  a.value = 1;
  b.value = 2;
  EXPECT_TRUE(a.Equal(b));
}

TEST(AddressRangeListTest, MergesOverlappingAndTouchingRanges) {
  struct Add {
    EA first;
    EA last;
  };
  struct Case {
    const char* name;
    std::vector<Add> adds;
    const char* expected;
  };
  // Trace of the one-byte gap: the old range ends at 0x1FF, so its after is 0x200; 0x201 is
  // greater, so the old range is kept and the new one appended. At both ends, the old range's
  // before is 0xFFFFFEFF, above 0xFF, so [0,0xFF] goes in front.
  const Case cases[] = {
      {"touching after", {{0x100, 0x1FF}, {0x200, 0x2FF}}, "[0x100,0x2FF]"},
      {"touching before", {{0x200, 0x2FF}, {0x100, 0x1FF}}, "[0x100,0x2FF]"},
      {"gap after", {{0x100, 0x1FF}, {0x300, 0x3FF}}, "[0x100,0x1FF][0x300,0x3FF]"},
      {"gap before", {{0x300, 0x3FF}, {0x100, 0x1FF}}, "[0x100,0x1FF][0x300,0x3FF]"},
      {"one-byte gap stays", {{0x100, 0x1FF}, {0x201, 0x2FF}}, "[0x100,0x1FF][0x201,0x2FF]"},
      {"reversed range", {{0x200, 0x100}}, "[0x100,0x200]"},
      {"inside", {{0x100, 0x2FF}, {0x180, 0x1FF}}, "[0x100,0x2FF]"},
      {"covering", {{0x180, 0x1FF}, {0x300, 0x30F}, {0x100, 0x3FF}}, "[0x100,0x3FF]"},
      {"overlapping start", {{0x200, 0x2FF}, {0x180, 0x27F}}, "[0x180,0x2FF]"},
      {"overlapping end", {{0x200, 0x2FF}, {0x280, 0x37F}}, "[0x200,0x37F]"},
      {"bridging two", {{0x100, 0x1FF}, {0x300, 0x3FF}, {0x200, 0x2FF}}, "[0x100,0x3FF]"},
      {"between two", {{0x100, 0x1FF}, {0x500, 0x5FF}, {0x300, 0x3FF}},
       "[0x100,0x1FF][0x300,0x3FF][0x500,0x5FF]"},
      {"everything", {{0x100, 0x1FF}, {0x500, 0x5FF}, {0, 0xFFFFFFFF}}, "[0x0,0xFFFFFFFF]"},
      // Nothing lies before 0 or after 0xFFFFFFFF, so the ends never wrap.
      {"at both ends", {{0xFFFFFF00, 0xFFFFFFFF}, {0, 0xFF}}, "[0x0,0xFF][0xFFFFFF00,0xFFFFFFFF]"},
      {"infinite ends", {{EA::MinusInfinity(), 0x10}, {0x11, EA::PlusInfinity()}}, "[-inf,+inf]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AddressRangeList list;
    // Each case starts from an empty list, so ranges merge only with those listed before them in
    // the case.
    for (const Add& a : c.adds) list.Add(AddressRange(a.first, a.last));
    EXPECT_EQ(Show(list), c.expected);
  }
}

TEST(AddressRangeListTest, BoundsAreTheValuesOfTheOuterEnds) {
  AddressRangeList list;
  // Both outputs start at 7 so the failing call can be seen to leave them unwritten.
  uint32_t first = 7;
  uint32_t last = 7;
  EXPECT_FALSE(list.GetBounds(&first, &last));
  EXPECT_EQ(first, 7u);
  list.Add(AddressRange(0x500, 0x5FF));
  // Added out of order; the list keeps ranges ascending, so the bounds still come out as 0x100 and
  // 0x5FF.
  list.Add(AddressRange(0x100, 0x1FF));
  ASSERT_TRUE(list.GetBounds(&first, &last));
  EXPECT_EQ(first, 0x100u);
  EXPECT_EQ(last, 0x5FFu);
}

TEST(ImageSectionTest, ZeroFilledFromItsBounds) {
  // 0x100F - 0x1000 + 1 gives 16 bytes; setting the last one shows IsAllZero scans to the end.
  ImageSection s(0x1000, 0x100F);
  EXPECT_EQ(s.address, 0x1000u);
  EXPECT_EQ(s.bytes.size(), 16u);
  EXPECT_TRUE(s.IsAllZero());
  s.bytes[15] = 1;
  EXPECT_FALSE(s.IsAllZero());
  // all_of over no bytes is true.
  EXPECT_TRUE(ImageSection().IsAllZero());
  EXPECT_TRUE(ImageSection(0x10, 0x0F).bytes.empty());
}

}  // namespace
