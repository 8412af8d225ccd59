/*
 * Tests the DSP processor build with BlockObject procedure objects and with whole design texts.
 * Each BlockObject asks for a table block and for work and delay memory, then writes its routine
 * word and the two addresses into the block. It can also bind an input word and an output address.
 * The unit tests build a processor from a collection of these, attach a RecordingDspMemory and
 * swap the table in. They then check the words that reach memory, the log text, the summed
 * processing time and each failure path. The FullBuild tests run design texts through
 * BuildDesignFull and inspect the processor of every DSP.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/build_entry.h"
#include "config/log_capture.h"
#include "config/qex_config_interfaces.h"
#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/dsp_memory_test_doubles.h"
#include "dspbuild/module_interfaces.h"
#include "dspbuild/optimizer.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/procedure_object.h"
#include "dspbuild/terminal_interfaces.h"
#include "framework/step_test_support.h"

using dsp_memory_doubles::RecordingDspMemory;

namespace {

// Figures that one BlockObject reports and asks for. The byte counts are signed so that a case can
// ask the table for a negative size.
struct ObjectDef {
  uint32_t time;
  // An input word goes at byte 12 and an output address at 16, so a block with terminals needs at
  // least 20 bytes.
  int32_t tableBytes;  // at least 12: routine, work address, delay address
  uint32_t workBytes;
  int32_t delayBytes;
};

// A block of the common start: the routine word, then the addresses of its
// work and delay memory; optionally an input word and an output signal.
class BlockObject : public ProcedureObjectRoot {
 public:
  explicit BlockObject(const ObjectDef& def) : def_(def) {}
  virtual ~BlockObject() = default;

  const char* GetName() override { return "Block"; }
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override {
    *time = def_.time;
    *delay = static_cast<uint32_t>(def_.delayBytes);
    *work = def_.workBytes;
    return true;
  }
  // The order is table block, then work memory, then delay memory. A refused table block therefore
  // fails before any work memory is asked for, which the third failure case relies on.
  bool Allocate(IProcTableAllocator* table, IWorkMemoryAllocator* work, IDelayMemoryAllocator* delay) override {
    Ref<IProcTableBuilder> block;
    Ref<IProcTableWriter> words;
    if (!table->Allocate(def_.tableBytes, &block) || !block->GetWriter(0, 12, &words)) return false;
    if (!work->Allocate(def_.workBytes, false, &workAddress) || !delay->Allocate(def_.delayBytes, &delayAddress))
      return false;
    const uint32_t values[3] = {0xF00D, workAddress, static_cast<uint32_t>(delayAddress)};
    if (words->Write(0, values, 12) != 12) return false;
    // The input's word is handed over unwritten; SolveTerminalAddresses later fills it with the
    // source's address in each bank.
    if (input) {
      Ref<IProcTableWriter> word;
      if (!block->GetWriter(12, 4, &word) || !input->SetAddressWriter(word.get())) return false;
    }
    // Block offset 16 becomes the output's address, so a connected sink reads the table position
    // of this block's word 16.
    if (output) {
      Ref<IProcTableAddress> address;
      if (!block->CreateAddress(16, &address) || !output->SetAddress(address.get())) return false;
    }
    return true;
  }

  // Public so that tests can compare what Allocate was given with the expected layout.
  uint32_t workAddress = 0;
  int32_t delayAddress = 0;
  Ref<IInputTerminal> input;
  Ref<IOutputTerminal> output;

 private:
  ObjectDef def_;
};

Ref<BlockObject> Object(const ObjectDef& def) {
  Ref<BlockObject> object;
  CreateObject<RCObject2<BlockObject>>(NullStruct{}, &object, def);
  return object;
}

// RequireStep stops the test if the collection can't be made; each Add is only expected, so a
// failed Add still lets the build be tried.
Ref<ProcedureObjCollection> Collection(const std::vector<Ref<IProcedureObj>>& objects) {
  Ref<ProcedureObjCollection> collection;
  RequireStep(CreateProcedureObjCollection(nullptr, &collection) && collection);
  for (const auto& object : objects) EXPECT_TRUE(collection->Add(object.get()));
  return collection;
}

// Trace: time is 100 + 250 = 350. Work is 8 bytes at 0x2A000, then 5 bytes at 0x2A008. Delay is 6
// bytes at 0x80000000, and the next one starts at 0x80000008. The table starts at 0x2A010, past
// the work end of 0x2A00D. Each bank is 12 + 12 + 4 = 28 bytes, so bank 2 sits 0x20 further on.
TEST(Processor, BuildPlacesBlocksMemoryAndTheTable) {
  Ref<BlockObject> first = Object({100, 12, 8, 6});
  Ref<BlockObject> second = Object({250, 12, 5, 1});
  LogCapture log;
  Ref<IProcessor> processor;
  ASSERT_TRUE(CreateProcessor(Collection({first.get(), second.get()}).get(), &processor));
  EXPECT_EQ(processor->GetProcessingTime(), 350u);
  EXPECT_EQ(first->workAddress, 0x2A000u);
  EXPECT_EQ(second->workAddress, 0x2A008u);
  EXPECT_EQ(static_cast<uint32_t>(first->delayAddress), 0x80000000u);
  EXPECT_EQ(static_cast<uint32_t>(second->delayAddress), 0x80000008u);
  // The banks (28 bytes each) follow the work areas.
  EXPECT_EQ(log.Text(),
            "  procedure table address(BANK1) : 0002A010\n"
            "  procedure table address(BANK2) : 0002A030\n");

  Ref<IProcTable> table;
  ASSERT_TRUE(processor->GetProcTable(&table));
  Ref<RecordingDspMemory> memory = RecordingDspMemory::Create();
  // ClearMemory has no memory access before AttachMemory, so it must fail without touching the
  // memory.
  EXPECT_FALSE(processor->ClearMemory()) << "nothing attached yet";
  EXPECT_TRUE(memory->Calls().empty());
  ASSERT_TRUE(processor->AttachMemory(memory.get()));
  ASSERT_TRUE(table->Swap());
  const uint32_t expected[7] = {0xF00D, 0x2A000, 0x80000000, 0xF00D, 0x2A008, 0x80000008, ProcTableEndWord};
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(memory->Word(0x2A010 + 4 * i), expected[i]) << "word " << i;
  // After one Swap the active-table word points at bank 1.
  EXPECT_EQ(memory->Word(ActiveTableWord), 0x2A010u);
}

// The work fill of 0x28 covers the 8 work bytes plus two 16-byte banks (12 bytes of block and 4 of
// end word). The delay fill is 6 bytes rounded up to 8. With no delay bytes handed out, the delay
// fill writes nothing and reports 0, so ClearMemory answers false after the work fill.
TEST(Processor, ClearMemoryClearsWhatWasHandedOut) {
  struct Case {
    const char* name;
    int32_t delayBytes;
    bool result;
    std::vector<uint32_t> fillSizes;  // work, then delay
  } cases[] = {
      {"work and delay", 6, true, {0x28, 8}},
      {"no delay memory", 0, false, {0x28}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IProcessor> processor;
    ASSERT_TRUE(CreateProcessor(Collection({Object({1, 12, 8, c.delayBytes}).get()}).get(), &processor));
    Ref<RecordingDspMemory> memory = RecordingDspMemory::Create();
    ASSERT_TRUE(processor->AttachMemory(memory.get()));
    LogCapture log;
    EXPECT_EQ(processor->ClearMemory(), c.result);
    auto fills = memory->Fills();
    ASSERT_EQ(fills.size(), c.fillSizes.size());
    for (size_t i = 0; i < fills.size(); ++i) {
      EXPECT_EQ(fills[i].address, i == 0 ? WorkMemoryBase : DelayMemoryBase);
      EXPECT_EQ(fills[i].size, c.fillSizes[i]);
    }
  }
}

// Available work memory is 196608 (0x30000). Case 1: the work area from 0x2A000 plus 0x6001
// reaches 0x30001 and is reported as 196612. Case 2: the work fits and ends at 0x2FFF8, so the
// first 16-byte bank needs up to 0x30008 = 196616, and Concretise fails. Case 3: the table refuses
// the -4 byte block, so only Build's own message is logged.
TEST(Processor, BuildFailsCleanlyWhenMemoryRunsOut) {
  struct Case {
    const char* name;
    ObjectDef def;
    const char* log;
  } cases[] = {
      {"a block's work memory", {1, 12, 0x6001, 0},
       "Not enough work memory! (196612Bytes required / 196608Bytes available)\n"
       "No memory for ProcTable/WorkMemory/DelayMemory\n"},
      {"the table's banks", {1, 12, 0x6000 - 8, 0},
       "Not enough work memory! (196616Bytes required / 196608Bytes available)\n"
       "Can't contretise Procedure table.\n"},
      {"a block the table refuses", {1, -4, 4, 0}, "No memory for ProcTable/WorkMemory/DelayMemory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Ref<IProcessor> processor;
    EXPECT_FALSE(CreateProcessor(Collection({Object(c.def).get()}).get(), &processor));
    // A failed build leaves the out reference empty.
    EXPECT_FALSE(processor);
    EXPECT_EQ(log.Text(), c.log);
  }
  // A collection holding the object from CreateProcedureObjectNull must not build either. A null
  // collection is refused by Build's first check.
  Ref<IProcedureObj> null;
  ASSERT_TRUE(CreateProcedureObjectNull(&null));
  Ref<IProcessor> processor;
  EXPECT_FALSE(CreateProcessor(Collection({null}).get(), &processor));
  EXPECT_FALSE(CreateProcessor(nullptr, &processor));
}

// The two Swaps write and activate each bank in turn, so both banks hold the solved input word
// checked below.
TEST(Processor, InputsGetTheirSourcesAddressInEachBank) {
  Ref<BlockObject> source = Object({1, 20, 4, 0});
  Ref<BlockObject> sink = Object({1, 20, 4, 0});
  ASSERT_TRUE(CreateOutputTerminal("B1", -1, &source->output));
  ASSERT_TRUE(CreateInputTerminal("A1", -1, &sink->input));
  ASSERT_TRUE(source->output->Connect(sink->input.get()));

  Ref<IProcessor> processor;
  ASSERT_TRUE(CreateProcessor(Collection({source.get(), sink.get()}).get(), &processor));
  Ref<IProcTable> table;
  ASSERT_TRUE(processor->GetProcTable(&table));
  Ref<RecordingDspMemory> memory = RecordingDspMemory::Create();
  ASSERT_TRUE(processor->AttachMemory(memory.get()));
  // Work 0x2A000-0x2A007; banks of 44 bytes at 0x2A008 and 0x2A038. The
  // source's output word is at 16 of the table, the sink's input at 20 + 12.
  ASSERT_TRUE(table->Swap());
  ASSERT_TRUE(table->Swap());
  // The sink's input word holds the absolute address of the source's output word in the same bank,
  // not a bank-relative offset.
  EXPECT_EQ(memory->Word(0x2A008 + 32), 0x2A008u + 16);
  EXPECT_EQ(memory->Word(0x2A038 + 32), 0x2A038u + 16);
}

// A design without modules still gives every DSP a program: the end word,
// and on more than one DSP the links between them.
TEST(FullBuild, EveryDspGetsItsProcessor) {
  for (int32_t dsps = 1; dsps <= 4; ++dsps) {
    SCOPED_TRACE(dsps);
    const std::string text =
        "[MISC]DSP=" + std::to_string(dsps) + ";\n[CARDS]\n[CREATOR]\n[MODULE]\n[CONNECTION]\n";
    LoadErrorRecord record;
    Ref<IQexConfigSetup> config;
    LogCapture log;
    ASSERT_TRUE(BuildDesignFull(0, 160, text.c_str(), nullptr, &record, nullptr, &config)) << log.Text();
    for (uint32_t dsp = 0; dsp < static_cast<uint32_t>(dsps); ++dsp) {
      SCOPED_TRACE(dsp);
      Ref<IProcessor> processor;
      ASSERT_TRUE(config->GetProcessor(dsp, &processor));
      Ref<IProcTable> table;
      ASSERT_TRUE(processor->GetProcTable(&table));
      Ref<RecordingDspMemory> memory = RecordingDspMemory::Create();
      ASSERT_TRUE(processor->AttachMemory(memory.get()));
      EXPECT_TRUE(table->SwitchToNullTable());
      ASSERT_TRUE(table->Swap());
      const uint32_t bank = memory->Word(ActiveTableWord);
      EXPECT_GE(bank, WorkMemoryBase);
      EXPECT_EQ(bank % 8, 0u);
      auto writes = memory->Writes();
      ASSERT_GE(writes.size(), 2u);
      const auto& whole = writes[writes.size() - 2];
      EXPECT_EQ(whole.address, bank);
      EXPECT_EQ(memory->Word(bank + whole.size - 4), ProcTableEndWord);
      // A single DSP writes only the 4-byte end word; with more DSPs the link words come before
      // it.
      EXPECT_EQ(whole.size == 4, dsps == 1) << "links only between DSPs";
    }
    Ref<IProcessor> none;
    // A DSP index equal to the DSP count is past the last processor and is refused.
    EXPECT_FALSE(config->GetProcessor(static_cast<uint32_t>(dsps), &none));
  }
}

// A chain cut between two DSPs: the delay on the first feeds the last gain
// on the second through the link, and the processors run what the figures
// counted.
TEST(FullBuild, AChainCutBetweenTwoDspsRunsThroughItsLink) {
  const char* const text =
      "[MISC]DSP=2;\n[CARDS]\n[CREATOR]\n[MODULE]\n"
      "Trim : GAIN {-6.5, OFF};\nAlign : DELAY {2}:{480, OFF}:{960, ON};\nLevel : GAIN {0, OFF};\n"
      "[CONNECTION]\nc1 : Trim(B1), Align(A1);\nc2 : Align(B1), Level(A1);\n";
  LoadErrorRecord record;
  Ref<IQexConfigSetup> config;
  LogCapture log;
  ASSERT_TRUE(BuildDesignFull(0, 160, text, nullptr, &record, nullptr, &config)) << log.Text();
  uint32_t used[3] = {};
  ASSERT_TRUE(config->GetResourceUsage(used, nullptr));

  uint32_t time = 0;
  Ref<RecordingDspMemory> memories[2];
  for (uint32_t dsp = 0; dsp < 2; ++dsp) {
    SCOPED_TRACE(dsp);
    Ref<IProcessor> processor;
    ASSERT_TRUE(config->GetProcessor(dsp, &processor));
    time += processor->GetProcessingTime();
    Ref<IProcTable> table;
    ASSERT_TRUE(processor->GetProcTable(&table));
    memories[dsp] = RecordingDspMemory::Create();
    ASSERT_TRUE(processor->AttachMemory(memories[dsp].get()));
    ASSERT_TRUE(table->Swap());
  }
  EXPECT_EQ(time, used[0]);

  Ref<IGUIModule> level;
  ASSERT_TRUE(config->FindModule("Level", false, &level));
  Ref<IUnknown> found;
  Ref<IInputTerminal> input;
  ASSERT_TRUE(level->FindTerminal("A1", &found));
  ASSERT_EQ(found->QueryInterface(IID_IInputTerminal, reinterpret_cast<void**>(&input)), S_OK);
  Ref<IOutputTerminal> source;
  ASSERT_TRUE(input->GetSource(&source));
  // Level's input is fed by the link's output terminal on the second DSP, not directly by Align.
  EXPECT_STREQ(source->GetName(), "Interconnect2%IN1");
  int32_t address = 0;
  ASSERT_TRUE(source->GetAddress(&address));
  // The gain's input word in the second DSP's table reads the link's
  // output there.
  const uint32_t bank = memories[1]->Word(ActiveTableWord);
  std::vector<uint32_t> readers;
  // The scan walks the active bank word by word until the end word, stopping after 4096 bytes if
  // no end word turns up. Exactly one word may hold the link output's absolute address, bank +
  // address.
  for (uint32_t at = bank; at < bank + 4096 && memories[1]->Word(at) != ProcTableEndWord; at += 4) {
    if (memories[1]->Word(at) == bank + static_cast<uint32_t>(address)) readers.push_back(at);
  }
  EXPECT_EQ(readers.size(), 1u);
}

}  // namespace
