// A design with parametric equalisers built in full: the filter procedure's
// block as it lands in DSP memory.

#include <gtest/gtest.h>

#include <cstring>

#include "dspbuild/terminal_interfaces.h"
#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/example_build_test_support.h"

using dsp_memory_doubles::RecordingDspMemory;

namespace {

TEST(ParamEQFullBuild, FilterBlockOfTheShippedExample) {
  BuiltExample built;
  ASSERT_TRUE(built.Build("parametric_eq.txt"));
  const RecordingDspMemory* memory = built.memory.get();
  // A zero block stops the test at once, since every later read is relative to it.
  const uint32_t block = built.Block(0x16E40);
  ASSERT_NE(block, 0u) << "no filter routine in the table";
  const uint32_t n = 3;
  // With n = 3, the word at block + 12 must be 36.
  EXPECT_EQ(memory->Word(block + 12), 4 * n + 24);
  const uint32_t work = memory->Word(block + 8);
  EXPECT_GE(work, WorkMemoryBase);
  EXPECT_LT(work, WorkMemoryEnd);
  EXPECT_EQ(work % 8, 0u);
  EXPECT_EQ(memory->Word(block + 20), NullSignalAddress) << "Tone has no source";
  // With n = 3, Room's source word at block + 28 must point at block + 44, the word the test takes
  // to be Tone's output.
  EXPECT_EQ(memory->Word(block + 28), block + 32 + 4 * n) << "Room reads Tone's output word";
  EXPECT_EQ(memory->Word(block + 20 + 4 * n), NullSignalAddress);
  EXPECT_EQ(memory->Word(block + 24 + 4 * n), NullSignalAddress);

  const uint32_t members = memory->Word(block + 16);
  const uint32_t bands[] = {2, 3, 5, 0};
  // Member records are 8 bytes apart, and their first words hold the band counts 2, 3, 5 and 0.
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(memory->Word(members + 8 * i), bands[i]) << i;
  float fillerGain = -1;
  const uint32_t word = memory->Word(members + 8 * 1 + 12);
  std::memcpy(&fillerGain, &word, 4);
  EXPECT_EQ(fillerGain, 0.0f);
  // The filler's coefficients (after Tone's 2 bands) are silent.
  const uint32_t coefficients = memory->Word(block + 4);
  // Twelve words, at offsets 32 through 76 past the coefficient address, must all be zero.
  for (uint32_t offset = 32; offset < 80; offset += 4) EXPECT_EQ(memory->Word(coefficients + offset), 0u) << offset;
}

}  // namespace
