// The shipped AGC example built in full: the AGC blocks as they land in DSP
// memory.

#include <gtest/gtest.h>

#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/example_build_test_support.h"
#include "dspbuild/terminal_interfaces.h"

namespace {

TEST(AgcFullBuild, BlocksOfTheShippedExample) {
  BuiltExample example;
  ASSERT_TRUE(example.Build("agc.txt"));
  const auto& memory = example.memory;

  // Each form in a block of capacity 1: every input word, the detectors'
  // included, was solved to a signal.
  struct Case {
    const char* name;
    uint32_t routine;
    uint32_t inputWords;
  };
  const Case cases[] = {{"mono", 27400, 2}, {"stereo", 23140, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t block = example.Block(c.routine);
    ASSERT_NE(block, 0u);
    const uint32_t work = memory->Word(block + 8);
    EXPECT_GE(work, WorkMemoryBase);
    EXPECT_LT(work, WorkMemoryEnd);
    EXPECT_NE(memory->Word(block + 4), 0xC5C5C5C5u);
    for (uint32_t k = 0; k < c.inputWords; ++k) {
      const uint32_t source = memory->Word(block + 12 + 4 * k);
      EXPECT_NE(source, 0xC5C5C5C5u) << k;
      EXPECT_NE(source, NullSignalAddress) << k;
    }
    // A detector listens to its pre-filter, not to the signal itself.
    const uint32_t half = c.inputWords / 2;
    for (uint32_t k = 0; k < half; ++k) {
      EXPECT_NE(memory->Word(block + 12 + 4 * k), memory->Word(block + 12 + 4 * (k + half))) << k;
    }
  }
}

}  // namespace
