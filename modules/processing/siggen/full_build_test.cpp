// The shipped signal generator design built in full: the generators' blocks
// as they land in DSP memory.

#include <gtest/gtest.h>

#include "modules/processing/family_test_support.h"

namespace {

constexpr uint32_t kUnwrittenWord = 0xC5C5C5C5;

TEST(SignalGeneratorFullBuild, BlocksOfTheShippedExample) {
  ExampleBuiltInFull built;
  built.Build("signal_generators.txt");
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  struct Case {
    const char* name;
    uint32_t routine;
    bool aligned;
  };
  const Case cases[] = {{"sine", 0x14C00, true}, {"sweep", 0x126A4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t block = built.Find(c.routine);
    ASSERT_NE(block, 0u) << "no block with the routine";
    const uint32_t work = built.memory->Word(block + 8);
    EXPECT_GE(work, WorkMemoryBase);
    EXPECT_LT(work, WorkMemoryEnd);
    if (c.aligned) {
      EXPECT_EQ(work % 8, 0u);
    }
    EXPECT_NE(built.memory->Word(block + 4), kUnwrittenWord) << "the parameter chunk's address";
    // The card's output reads the generator's output word.
    EXPECT_NE(built.Find(block + 12), 0u) << "no input word reads the output";
  }
}

}  // namespace
