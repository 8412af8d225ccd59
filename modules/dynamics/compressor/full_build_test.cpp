// The shipped compressor example built in full: the compressor blocks as
// they land in DSP memory.

#include <gtest/gtest.h>

#include <string>

#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/example_build_test_support.h"

namespace {

TEST(CompressorFullBuild, BlocksOfTheShippedExample) {
  BuiltExample example;
  ASSERT_TRUE(example.Build("compressor.txt"));
  const auto& memory = example.memory;

  // The two mono compressors share a block of capacity 2, the stereo one
  // has a block of its own.
  struct Case {
    const char* name;
    uint32_t routine;
    uint32_t inputWords;  // per place
  };
  const Case cases[] = {{"mono", 0xB480, 2 * 2}, {"stereo", 0xAD8C, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t block = example.Block(c.routine);
    ASSERT_NE(block, 0u);
    const uint32_t work = memory->Word(block + 8);
    EXPECT_GE(work, WorkMemoryBase);
    EXPECT_LT(work, WorkMemoryEnd);
    const uint32_t params = memory->Word(block + 4);
    EXPECT_NE(params, 0xC5C5C5C5u);
    // Every source word was solved: a signal or NullSignalAddress.
    for (uint32_t k = 0; k < c.inputWords; ++k) EXPECT_NE(memory->Word(block + 12 + 4 * k), 0xC5C5C5C5u) << k;
  }
  const std::string& trace = example.log;
  EXPECT_NE(trace.find("Compressor(M) work memory "), std::string::npos);
  EXPECT_NE(trace.find("Compressor(S) work memory "), std::string::npos);
}

}  // namespace
