// The mixers example built in full: the two matrix blocks as they land in
// DSP memory.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

TEST(MixersFullBuild, MatrixBlocksOfTheShippedExample) {
  std::ifstream in(VELMIRA_SOURCE_DIR "/examples/mixers.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

  std::vector<uint32_t> blocks;
  const uint32_t bank = memory->Word(ActiveTableWord);
  for (uint32_t at = bank; at < bank + 4096 && memory->Word(at) != ProcTableEndWord; at += 4) {
    if (memory->Word(at) == 0x15160) blocks.push_back(at);
  }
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
