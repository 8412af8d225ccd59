// The shipped signal generator design built in full: the generators' blocks
// as they land in DSP memory.

#include <gtest/gtest.h>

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

using dsp_memory_doubles::RecordingDspMemory;

namespace {

constexpr uint32_t kUnwrittenWord = 0xC5C5C5C5;

std::string ReadExample(const char* name) {
  std::ifstream in(std::string(VELMIRA_SOURCE_DIR "/examples/") + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SignalGeneratorFullBuild, BlocksOfTheShippedExample) {
  const std::string text = ReadExample("signal_generators.txt");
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

  const uint32_t bank = memory->Word(ActiveTableWord);
  // Where a word holds value in the running table; 0 when none does.
  auto find = [&](uint32_t value) {
    for (uint32_t at = bank; at < bank + 4096 && memory->Word(at) != ProcTableEndWord; at += 4) {
      if (memory->Word(at) == value) return at;
    }
    return 0u;
  };
  struct Case {
    const char* name;
    uint32_t routine;
    bool aligned;
  };
  const Case cases[] = {{"sine", 0x14C00, true}, {"sweep", 0x126A4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t block = find(c.routine);
    ASSERT_NE(block, 0u) << "no block with the routine";
    const uint32_t work = memory->Word(block + 8);
    EXPECT_GE(work, WorkMemoryBase);
    EXPECT_LT(work, WorkMemoryEnd);
    if (c.aligned) {
      EXPECT_EQ(work % 8, 0u);
    }
    EXPECT_NE(memory->Word(block + 4), kUnwrittenWord) << "the parameter chunk's address";
    // The card's output reads the generator's output word.
    EXPECT_NE(find(block + 12), 0u) << "no input word reads the output";
  }
}

}  // namespace
