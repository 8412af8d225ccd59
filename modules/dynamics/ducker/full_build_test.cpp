// The shipped gate and ducker example built in full: their blocks as they
// land in DSP memory.

#include <gtest/gtest.h>

#include <string>

#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/example_build_test_support.h"

namespace {

TEST(GateDuckerFullBuild, BlocksOfTheShippedExample) {
  BuiltExample example;
  ASSERT_TRUE(example.Build("gate_ducker.txt"));
  const auto& memory = example.memory;

  // Each module alone in a block of capacity 1.
  struct Case {
    const char* name;
    uint32_t routine;
    uint32_t inputWords;
  };
  const Case cases[] = {
      {"mono gate", 0xED20, 2},
      {"stereo gate", 0xE5D4, 3},
      {"mono ducker", 0xD43C, 2},
      {"stereo ducker", 0xCBC4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t block = example.Block(c.routine);
    ASSERT_NE(block, 0u);
    const uint32_t work = memory->Word(block + 8);
    EXPECT_GE(work, WorkMemoryBase);
    EXPECT_LT(work, WorkMemoryEnd);
    const uint32_t params = memory->Word(block + 4);
    ASSERT_NE(params, 0xC5C5C5C5u);
    for (uint32_t k = 0; k < c.inputWords; ++k) EXPECT_NE(memory->Word(block + 12 + 4 * k), 0xC5C5C5C5u) << k;
  }
  const std::string& trace = example.log;
  EXPECT_NE(trace.find("Gate(mono) work memory address "), std::string::npos);
  EXPECT_NE(trace.find("Gate(stereo) work memory address "), std::string::npos);
  EXPECT_NE(trace.find("Ducker work address "), std::string::npos);
}

}  // namespace
