// The shipped signal generator design built in full: the generators' blocks
// as they land in DSP memory.

#include <gtest/gtest.h>

#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/example_build_test_support.h"

namespace {

constexpr uint32_t kUnwrittenWord = 0xC5C5C5C5;

TEST(SignalGeneratorFullBuild, BlocksOfTheShippedExample) {
  BuiltExample built;
  ASSERT_TRUE(built.Build("signal_generators.txt"));
  struct Case {
    const char* name;
    uint32_t routine;
    bool aligned;
  };
  const Case cases[] = {{"sine", 0x14C00, true}, {"sweep", 0x126A4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t block = built.Block(c.routine);
    ASSERT_NE(block, 0u) << "no block with the routine";
    const uint32_t work = built.memory->Word(block + 8);
    EXPECT_GE(work, WorkMemoryBase);
    EXPECT_LT(work, WorkMemoryEnd);
    if (c.aligned) {
      EXPECT_EQ(work % 8, 0u);
    }
    EXPECT_NE(built.memory->Word(block + 4), kUnwrittenWord) << "the parameter chunk's address";
    // The card's output reads the generator's output word.
    EXPECT_NE(built.Block(block + 12), 0u) << "no input word reads the output";
  }
}

}  // namespace
