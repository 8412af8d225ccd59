/*
 * Tests the name objects and the block pool behind them. Most cases use one conditional name,
 * where "A" applies, "B" does not and the suffix is "_L", wrapped by a complex name with suffix
 * "X". A shared helper renders into a pre-filled buffer and checks that no byte at or past the
 * given size changed. Table-driven cases then pin results, texts and flags. Further tests cover
 * the bare-suffix rule, the terminator, failed creation leaving the output untouched, and block
 * reuse.
 */
#include "config/name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/block_pool.h"

namespace {

// The fill byte shows which bytes a GetName call left alone.
constexpr char kFill = '#';

struct Rendered {
  int32_t result;
  std::string text;  // what the buffer holds afterwards, up to its NUL
};

// size must stay at most 63, because buffer[size] is read and the buffer holds 64 bytes.
Rendered Render(IName2* name, uint32_t index, int32_t size) {
  char buffer[64];
  std::memset(buffer, kFill, sizeof buffer);
  buffer[sizeof buffer - 1] = '\0';
  int32_t result = name->GetName(index, buffer, size);
  // buffer[size] is the first byte outside the allowed range. At size 63 that byte is the preset
  // terminator, so it must still be NUL.
  EXPECT_EQ(buffer[size], size < 63 ? kFill : '\0') << "written beyond the size given";
  // A first byte still equal to the fill means nothing was written, which the helper reports as an
  // empty text.
  return {result, buffer[0] == kFill ? std::string() : std::string(buffer)};
}

class NameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Name::SourceEntry entries[] = {{"A", true}, {"B", false}};
    ASSERT_TRUE(CreateConditionalName(std::begin(entries), std::end(entries), "_L", &conditional_));
    ASSERT_TRUE(CreateComplexName(conditional_.get(), "X", &complex_));
  }

  Ref<IName2> conditional_;
  Ref<IName2> complex_;
};

TEST_F(NameTest, ConditionalNameAppendsItsSuffixPerKind) {
  struct Case {
    uint32_t index;
    int32_t size;
    Rendered expected;
  };
  // Size 4 fits "A_L" exactly (1 + 2 + 1), while size 3 is one byte short. Index 2 has no entry at
  // all.
  const Case cases[] = {
      {0, 32, {3, "A_L"}},
      {1, 32, {3, "B_L"}},
      {2, 32, {0, ""}},  // no entry: nothing written
      {0, 4, {3, "A_L"}},
      {0, 3, {0, ""}},  // too small: nothing written
      {0, 0, {0, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index << " size " << c.size);
    Rendered r = Render(conditional_.get(), c.index, c.size);
    EXPECT_EQ(r.result, c.expected.result);
    EXPECT_EQ(r.text, c.expected.text);
  }
  EXPECT_EQ(conditional_->GetFlag(0), 1);
  EXPECT_EQ(conditional_->GetFlag(1), 0);
  EXPECT_EQ(conditional_->GetFlag(2), 0);
}

TEST_F(NameTest, ComplexNameAppendsToItsInnerName) {
  struct Case {
    uint32_t index;
    int32_t size;
    int32_t result;
    const char* text;
  };
  // At size 5 the inner name writes "A_L" and "X" then fits in 3 + 1 + 1 bytes. At size 4 the
  // inner text fits but the suffix does not, so the result is -1. Index 1 renders although its
  // flag is 0.
  const Case cases[] = {
      {0, 32, 4, "A_LX"},
      {0, 5, 4, "A_LX"},
      {0, 4, -1, nullptr},
      {1, 32, 4, "B_LX"},
      {2, 32, 1, "X"},  // the inner name has nothing for this kind
      {0, 0, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index << " size " << c.size);
    Rendered r = Render(complex_.get(), c.index, c.size);
    EXPECT_EQ(r.result, c.result);
    // A failed complex render can leave the marker or the inner text in the buffer, so only the
    // result is checked when no text is expected.
    if (c.text) {
      EXPECT_EQ(r.text, c.text);
    }
  }
  EXPECT_EQ(complex_->GetFlag(0), 1);
  EXPECT_EQ(complex_->GetFlag(1), 0);
}

TEST_F(NameTest, ComplexNameNeverRendersABareSuffixForATextThatDidNotFit) {
  // The inner text fits nowhere in 5 bytes, but "X" would: the name must not
  // come out as "X".
  const Name::SourceEntry entries[] = {{"LongModuleName", true}, {"", true}};
  Ref<IName2> inner, name;
  ASSERT_TRUE(CreateConditionalName(std::begin(entries), std::end(entries), &inner));
  ASSERT_TRUE(CreateComplexName(inner.get(), "X", &name));
  EXPECT_EQ(Render(name.get(), 0, 5).result, -1);
  EXPECT_EQ(Render(name.get(), 0, 16).text, "LongModuleNameX");

  // An empty inner text is a text: the suffix alone is right.
  Rendered empty = Render(name.get(), 1, 5);
  // The empty entry, rendered without a suffix, writes just its NUL and answers 0. That clears the
  // marker, so the suffix alone is appended.
  EXPECT_EQ(empty.result, 1);
  EXPECT_EQ(empty.text, "X");
}

// "Gain" is 4 characters, so it needs 5 bytes with its terminator.
TEST(FixedName, NeedsRoomForItsTerminator) {
  Ref<IName> name;
  ASSERT_TRUE(CreateFixedName("Gain", &name));
  char buffer[8];
  std::memset(buffer, kFill, sizeof buffer);
  EXPECT_EQ(name->GetName(buffer, 4), -1);
  EXPECT_EQ(buffer[0], kFill) << "nothing written on failure";
  EXPECT_EQ(name->GetName(buffer, 5), 4);
  EXPECT_STREQ(buffer, "Gain");
}

TEST(NameCreation, FailsWithoutHandingAnythingOut) {
  Ref<IName2> keep;
  const Name::SourceEntry good[] = {{"A", true}};
  ASSERT_TRUE(CreateConditionalName(std::begin(good), std::end(good), &keep));

  Ref<IName> fixed;
  EXPECT_FALSE(CreateFixedName(nullptr, &fixed));
  EXPECT_FALSE(fixed);

  const Name::SourceEntry missing[] = {{"A", true}, {nullptr, true}};
  // out starts as a live reference, so the test can show that each failed creation leaves it
  // pointing where it did.
  Ref<IName2> out = keep;
  EXPECT_FALSE(CreateConditionalName(std::begin(missing), std::end(missing), "_L", &out));
  EXPECT_EQ(out.get(), keep.get());
  // A null inner fails in Init even though the suffix copies fine. A null suffix fails because its
  // copy is null.
  EXPECT_FALSE(CreateComplexName(nullptr, "X", &out));
  EXPECT_FALSE(CreateComplexName(keep.get(), nullptr, &out));
  EXPECT_EQ(out.get(), keep.get());
}

// This depends on the pool handing a freed block of its size back to the next allocation.
TEST(NameCreation, ReleasedNamesLeaveTheirBlockForTheNextOne) {
  Ref<IName> first;
  ASSERT_TRUE(CreateFixedName("one", &first));
  const void* block = first.get();
  first.Reset();
  Ref<IName> second;
  ASSERT_TRUE(CreateFixedName("two", &second));
  EXPECT_EQ(static_cast<const void*>(second.get()), block);
}

TEST(BlockPool, RecyclesOnlyBlocksOfItsOwnSize) {
  BlockPool<32> pool;
  void* a = pool.Allocate(32);
  pool.Free(a, 32);
  void* b = pool.Allocate(32);
  EXPECT_EQ(b, a) << "a freed block of the pool's size comes back first";

  // 33 is not the pool's size, so this block comes from the heap and goes back there on Free.
  void* other = pool.Allocate(33);
  pool.Free(b, 32);
  pool.Free(other, 33);  // back to the heap, not onto the list
  EXPECT_EQ(pool.Allocate(32), b);
  void* fresh = pool.Allocate(32);
  EXPECT_NE(fresh, b);
  pool.Free(fresh, 32);
  pool.Free(b, 32);
  // Freeing null is accepted and does nothing visible.
  pool.Free(nullptr, 32);
}

}  // namespace
