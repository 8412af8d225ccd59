// The shipped mixer example built in full: the gate-control and gain blocks
// as they land in DSP memory, joined to each other, to the pre-filters and
// to the meter.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/example_build_test_support.h"
#include "dspbuild/terminal_interfaces.h"
#include "modules/dynamics/meterhs/qmodule.h"

namespace {

constexpr uint32_t kGateControlRoutine = 0x10EE0;
constexpr uint32_t kGainRoutine = 0x11634;
constexpr uint32_t kChannels = 4;

TEST(AutoMicMixerFullBuild, BlocksOfTheShippedExample) {
  BuiltExample example;
  ASSERT_TRUE(example.Build("automic.txt"));
  const auto& memory = example.memory;
  const uint32_t gate = example.Block(kGateControlRoutine);
  const uint32_t gain = example.Block(kGainRoutine);
  const uint32_t meter = example.Block(MeterHS::kPeakRoutine);
  ASSERT_NE(gate, 0u);
  ASSERT_NE(gain, 0u);
  ASSERT_NE(meter, 0u);
  EXPECT_EQ(example.Blocks(kGateControlRoutine).size(), 1u);
  EXPECT_EQ(example.Blocks(kGainRoutine).size(), 1u);

  for (const uint32_t block : {gate, gain}) {
    EXPECT_EQ(memory->Word(block + 12), kChannels);
    EXPECT_NE(memory->Word(block + 4), 0xC5C5C5C5u) << "the parameter table's address";
    const uint32_t work = memory->Word(block + 8);
    EXPECT_GE(work, WorkMemoryBase);
    EXPECT_LT(work, WorkMemoryEnd);
  }
  EXPECT_NE(memory->Word(gate + 8), memory->Word(gain + 8));

  // The gain part reads the gate control's three link words.
  const uint32_t links = gate + 16 + 4 * kChannels;
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(memory->Word(gain + 16 + 4 * k), links + 4 * k) << k;

  for (uint32_t i = 0; i < kChannels; ++i) {
    SCOPED_TRACE(i);
    // The gate control hears the pre-filter, the gain part the microphone
    // through its mute selector; the meter hears what the gate control does.
    const uint32_t filtered = memory->Word(gate + 16 + 4 * i);
    const uint32_t direct = memory->Word(gain + 28 + 4 * i);
    for (const uint32_t source : {filtered, direct}) {
      EXPECT_NE(source, 0xC5C5C5C5u);
      EXPECT_NE(source, NullSignalAddress);
    }
    EXPECT_NE(filtered, direct);
    EXPECT_EQ(memory->Word(meter + 12 + 4 * i), filtered);
  }
  // The mix is the meter's last channel.
  EXPECT_EQ(memory->Word(meter + 12 + 4 * kChannels), gain + 28 + 4 * kChannels);

  // Nothing in the table reads as a float that is not a number.
  const uint32_t bank = memory->Word(ActiveTableWord);
  for (uint32_t at = bank; at < bank + 4096 && memory->Word(at) != ProcTableEndWord; at += 4) {
    const uint32_t word = memory->Word(at);
    float value;
    std::memcpy(&value, &word, 4);
    EXPECT_TRUE(std::isfinite(value)) << std::hex << at;
  }
}

}  // namespace
