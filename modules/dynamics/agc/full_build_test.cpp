// The shipped AGC example built in full: the AGC blocks as they land in DSP
// memory.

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
#include "dspbuild/terminal_interfaces.h"

using dsp_memory_doubles::RecordingDspMemory;

namespace {

std::string ReadExample(const char* name) {
  std::ifstream in(std::string(VELMIRA_SOURCE_DIR "/examples/") + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t FindRoutine(RecordingDspMemory* memory, uint32_t routine) {
  const uint32_t bank = memory->Word(ActiveTableWord);
  for (uint32_t at = bank; at < bank + 4096 && memory->Word(at) != ProcTableEndWord; at += 4) {
    if (memory->Word(at) == routine) return at;
  }
  return 0;
}

TEST(AgcFullBuild, BlocksOfTheShippedExample) {
  const std::string text = ReadExample("agc.txt");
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
    const uint32_t block = FindRoutine(memory.get(), c.routine);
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
    // The detector is not the signal itself but its pre-filter's output.
    const uint32_t half = c.inputWords / 2;
    for (uint32_t k = 0; k < half; ++k) {
      EXPECT_NE(memory->Word(block + 12 + 4 * k), memory->Word(block + 12 + 4 * (k + half))) << k;
    }
  }
}

}  // namespace
