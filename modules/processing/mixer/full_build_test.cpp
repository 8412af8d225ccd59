// The mixers example built in full: the two matrix blocks as they land in
// DSP memory.

#include <gtest/gtest.h>

#include <vector>

#include "dspbuild/terminal_interfaces.h"
#include "dspbuild/example_build_test_support.h"

using dsp_memory_doubles::RecordingDspMemory;

namespace {

TEST(MixersFullBuild, MatrixBlocksOfTheShippedExample) {
  BuiltExample built;
  ASSERT_TRUE(built.Build("mixers.txt"));
  const std::vector<uint32_t> blocks = built.Blocks(0x15160);
  const RecordingDspMemory* memory = built.memory.get();
  ASSERT_EQ(blocks.size(), 2u) << "one matrix block per mixer";

  // Desk: 4 x 4; Zones: 2 x 2 as 2 x 4, fed by Desk's outputs 1 and 2.
  const uint32_t desk = blocks[0];
  const uint32_t zones = blocks[1];
  struct Word {
    uint32_t block;
    uint32_t offset;
    uint32_t value;
  };
  const Word words[] = {
      {desk, 8, 4},           {desk, 12, 3},          {desk, 16, 36},           {desk, 36, NullSignalAddress},
      {zones, 8, 2},          {zones, 12, 1},         {zones, 16, 28},          {zones, 28, NullSignalAddress},
      {zones, 20, desk + 40}, {zones, 24, desk + 44}, {desk, 20, NullSignalAddress},
  };
  for (const Word& w : words) {
    EXPECT_EQ(memory->Word(w.block + w.offset), w.value) << (w.block == desk ? "Desk +" : "Zones +") << w.offset;
  }
  EXPECT_NE(memory->Word(desk + 4), memory->Word(zones + 4)) << "each has its coefficient chunk";
}

}  // namespace
