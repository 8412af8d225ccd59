// A design with parametric equalisers built in full: the filter procedure's
// block as it lands in DSP memory.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "config/build_entry.h"
#include "config/log_capture.h"
#include "config/qex_config_interfaces.h"
#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/dsp_memory_test_doubles.h"
#include "dspbuild/optimizer.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/terminal_interfaces.h"

using dsp_memory_doubles::RecordingDspMemory;

namespace {

std::string ReadExample(const char* name) {
  std::ifstream in(std::string(VELMIRA_SOURCE_DIR "/examples/") + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ParamEQFullBuild, FilterBlockOfTheShippedExample) {
  const std::string text = ReadExample("parametric_eq.txt");
  ASSERT_FALSE(text.empty());
  LoadErrorRecord record;
  Ref<IQexConfigSetup> config;
  LogCapture log;
  ASSERT_TRUE(BuildDesignFull(0, 160, text.c_str(), nullptr, &record, nullptr, &config)) << log.Text();
  Ref<IProcessor> processor;
  ASSERT_TRUE(config->GetProcessor(0, &processor));
  Ref<IProcTable> table;
  ASSERT_TRUE(processor->GetProcTable(&table));
  Ref<RecordingDspMemory> memory = RecordingDspMemory::Create();
  ASSERT_TRUE(processor->AttachMemory(memory.get()));
  ASSERT_TRUE(table->Swap());

  // The Filter block: Tone (2 bands), the HIGH_Q filler (3) and Room (5),
  // which Tone feeds.
  const uint32_t bank = memory->Word(ActiveTableWord);
  uint32_t block = 0;
  for (uint32_t at = bank; at < bank + 4096 && memory->Word(at) != ProcTableEndWord; at += 4) {
    if (memory->Word(at) == 0x16E40) {
      block = at;
      break;
    }
  }
  ASSERT_NE(block, 0u) << "no filter routine in the table";
  const uint32_t n = 3;
  EXPECT_EQ(memory->Word(block + 12), 4 * n + 24);
  const uint32_t work = memory->Word(block + 8);
  EXPECT_GE(work, WorkMemoryBase);
  EXPECT_LT(work, WorkMemoryEnd);
  EXPECT_EQ(work % 8, 0u);
  EXPECT_EQ(memory->Word(block + 20), NullSignalAddress) << "Tone has no source";
  EXPECT_EQ(memory->Word(block + 28), block + 32 + 4 * n) << "Room reads Tone's output word";
  EXPECT_EQ(memory->Word(block + 20 + 4 * n), NullSignalAddress);
  EXPECT_EQ(memory->Word(block + 24 + 4 * n), NullSignalAddress);

  const uint32_t members = memory->Word(block + 16);
  const uint32_t bands[] = {2, 3, 5, 0};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(memory->Word(members + 8 * i), bands[i]) << i;
  float fillerGain = -1;
  const uint32_t word = memory->Word(members + 8 * 1 + 12);
  std::memcpy(&fillerGain, &word, 4);
  EXPECT_EQ(fillerGain, 0.0f);
  // The filler's coefficients (after Tone's 2 bands) are silent.
  const uint32_t coefficients = memory->Word(block + 4);
  for (uint32_t offset = 32; offset < 80; offset += 4) EXPECT_EQ(memory->Word(coefficients + offset), 0u) << offset;
}

}  // namespace
