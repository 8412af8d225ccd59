#pragma once
// Test support for the families' full-build tests: a shipped example design
// built in full for one DSP, its table swapped into a recording DSP memory,
// and the procedure blocks found there by their routine word.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/build_entry.h"
#include "config/log_capture.h"
#include "config/qex_config_interfaces.h"
#include "dspbuild/dsp_memory_test_doubles.h"
#include "dspbuild/optimizer.h"
#include "dspbuild/proc_table_interfaces.h"

struct BuiltExample {
  // examples/<name> built and laid out: Load, then LayOut.
  bool Build(const char* name) { return Load(name) && LayOut(); }

  // examples/<name> built in full into config, not yet laid out, so a test
  // can change parameters first; false (with the reason as a test failure)
  // when the design cannot be read or built.
  bool Load(const char* name) {
    std::ifstream in(std::string(VELMIRA_SOURCE_DIR "/examples/") + name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty()) {
      ADD_FAILURE() << "no example " << name;
      return false;
    }
    LoadErrorRecord record;
    LogCapture capture;
    const bool built = BuildDesignFull(0, 160, text.c_str(), nullptr, &record, nullptr, &config);
    log += capture.Text();
    if (!built) ADD_FAILURE() << log;
    return built;
  }

  // The first DSP's table swapped into a fresh recording memory; false
  // (with a test failure) when it cannot be laid out.
  bool LayOut() {
    LogCapture capture;
    Ref<IProcessor> processor;
    Ref<IProcTable> table;
    memory = dsp_memory_doubles::RecordingDspMemory::Create();
    const bool laidOut = config && config->GetProcessor(0, &processor) && processor->GetProcTable(&table) &&
                         processor->AttachMemory(memory.get()) && table->Swap();
    log += capture.Text();
    if (!laidOut) ADD_FAILURE() << "the table was not laid out";
    return laidOut;
  }

  // The addresses of the active table's words equal to word (a routine, or
  // the address an input word reads), in table order.
  std::vector<uint32_t> Blocks(uint32_t word) const {
    std::vector<uint32_t> found;
    const uint32_t bank = memory->Word(ActiveTableWord);
    for (uint32_t at = bank; at < bank + 4096 && memory->Word(at) != ProcTableEndWord; at += 4) {
      if (memory->Word(at) == word) found.push_back(at);
    }
    return found;
  }
  // The first of them; 0 for none.
  uint32_t Block(uint32_t word) const {
    const std::vector<uint32_t> found = Blocks(word);
    return found.empty() ? 0 : found.front();
  }

  Ref<IQexConfigSetup> config;
  Ref<dsp_memory_doubles::RecordingDspMemory> memory;
  std::string log;  // what the build and the lay-out wrote
};
