/*
 * Tests the processing table through its public faces only. Blocks are allocated and written on
 * the host, Concretise lays out two banks in work memory, and each Swap sends one bank to a
 * recording DSP memory double and writes that bank's base into ActiveTableWord. TableFixture
 * bundles the table, its root allocator, a work allocator and the recording memory, and tests call
 * Ready before they swap. The cases cover bank layout and the end word, updates of changed words
 * only, child chunks, address words, the handshake with the DSP, live and meter reads, refused
 * offsets, one-time layout and how long handles keep the table alive.
 */
#include "dspbuild/proc_table_interfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "config/log_capture.h"
#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/dsp_memory_test_doubles.h"
#include "dspbuild/meter_info.h"
#include "framework/step_test_support.h"

using dsp_memory_doubles::RecordingDspMemory;

namespace {

// A write of the table to DSP memory: where and how many bytes.
struct Span {
  uint32_t address;
  uint32_t size;
  // The defaulted equality lets EXPECT_EQ compare whole vectors of spans; the operator below
  // prints them when a comparison fails.
  friend bool operator==(const Span&, const Span&) = default;
};

std::ostream& operator<<(std::ostream& os, const Span& s) {
  return os << std::hex << "{0x" << s.address << ", " << std::dec << s.size << "}";
}

class TableFixture {
 public:
  TableFixture() {
    RequireStep(CreateProcTable(&table, &root) && table && root);
    RequireStep(CreateWorkMemoryAllocator(&work) && work);
    memory = RecordingDspMemory::Create();
  }

  Ref<IProcTableBuilder> Block(IProcTableAllocator* allocator, int32_t size) {
    Ref<IProcTableBuilder> block;
    RequireStep(allocator->Allocate(size, &block) && block);
    return block;
  }
  static Ref<IProcTableWriter> WriterOf(IProcTableBuilder* block, int32_t offset, int32_t size) {
    Ref<IProcTableWriter> writer;
    RequireStep(block->GetWriter(offset, size, &writer) && writer);
    return writer;
  }
  static void PutWord(IProcTableWriter* writer, int32_t offset, uint32_t value) {
    EXPECT_EQ(writer->Write(offset, &value, 4), 4);
  }
  static uint32_t ReadWord(IProcTableWriter* writer, int32_t offset) {
    uint32_t value = 0;
    writer->Read(offset, &value, 4);
    return value;
  }

  // Concretised and attached, the control words showing a DSP at rest.
  void Ready() {
    ASSERT_TRUE(table->Concretise(work.get()));
    ASSERT_TRUE(table->AttachMemory(memory.get()));
  }

  // What one swap wrote of the table (the switch word aside).
  std::vector<Span> Swap() {
    // Clearing first leaves in Writes only the calls made by this one swap.
    memory->ClearCalls();
    EXPECT_TRUE(table->Swap());
    std::vector<Span> spans;
    for (const auto& call : memory->Writes()) {
      // The switch word is dropped here so that each expectation lists table data alone, in the
      // order it was written.
      if (call.address != ActiveTableWord) spans.push_back({call.address, call.size});
    }
    return spans;
  }

  Ref<IProcTable> table;
  Ref<IProcTableAllocator> root;
  Ref<IWorkMemoryAllocator> work;
  Ref<RecordingDspMemory> memory;
};

TEST(ProcTable, OneBlockGivesTwoBanksWithTheEndWord) {
  TableFixture t;
  Ref<IProcTableBuilder> block = t.Block(t.root.get(), 8);
  Ref<IProcTableWriter> writer = TableFixture::WriterOf(block.get(), 0, 8);
  TableFixture::PutWord(writer.get(), 0, 0x11111111);
  TableFixture::PutWord(writer.get(), 4, 0x22222222);

  LogCapture log;
  t.Ready();
  // Work memory starts handing out at 0x2A000 here; BANK2 starts 16 bytes later because the
  // 12-byte bank is rounded up to 16.
  EXPECT_EQ(log.Text(),
            "  procedure table address(BANK1) : 0002A000\n"
            "  procedure table address(BANK2) : 0002A010\n");
  uint32_t next = 0;
  // A zero-byte request answers the next free address, which shows how much the two banks took:
  // 0x2A020 - 0x2A000 = 32 = 2 × 16.
  ASSERT_TRUE(t.work->Allocate(0, false, &next));
  EXPECT_EQ(next, 0x2A020u) << "two 12-byte banks, each 8-byte aligned and rounded";

  // The first swap sends BANK1 whole, 8 block bytes plus the 4-byte end word; the next swap
  // alternates to BANK2.
  EXPECT_EQ(t.Swap(), (std::vector<Span>{{0x2A000, 12}}));
  EXPECT_EQ(t.memory->Word(ActiveTableWord), 0x2A000u);
  EXPECT_EQ(t.Swap(), (std::vector<Span>{{0x2A010, 12}}));
  EXPECT_EQ(t.memory->Word(ActiveTableWord), 0x2A010u);
  for (uint32_t base : {0x2A000u, 0x2A010u}) {
    EXPECT_EQ(t.memory->Word(base), 0x11111111u);
    EXPECT_EQ(t.memory->Word(base + 4), 0x22222222u);
    EXPECT_EQ(t.memory->Word(base + 8), ProcTableEndWord);
  }
  // The logged ranges are inclusive: 0x2A000 + 12 - 1 = 0x2A00B.
  EXPECT_EQ(log.Text().substr(log.Text().find("Update")),
            "Update address 0002A000 - 0002A00B\n"
            "Update address 0002A010 - 0002A01B\n");
}

TEST(ProcTable, LaterSwapsSendOnlyChangedWords) {
  TableFixture t;
  Ref<IProcTableBuilder> block = t.Block(t.root.get(), 16);
  Ref<IProcTableWriter> writer = TableFixture::WriterOf(block.get(), 0, 16);
  for (int32_t i = 0; i < 4; ++i) TableFixture::PutWord(writer.get(), 4 * i, 0x100u + static_cast<uint32_t>(i));
  t.Ready();
  // Banks of 20 bytes: BANK1 at 0x2A000, BANK2 at 0x2A018.
  EXPECT_EQ(t.Swap(), (std::vector<Span>{{0x2A000, 20}}));
  EXPECT_EQ(t.Swap(), (std::vector<Span>{{0x2A018, 20}}));
  // This third swap is back on BANK1, whose shadow already matches its image.
  EXPECT_TRUE(t.Swap().empty()) << "nothing changed, nothing sent";

  TableFixture::PutWord(writer.get(), 8, 0xABCD);
  // Swaps keep alternating, so this one lands on BANK2; each bank sends the changed word once, on
  // its own turn.
  EXPECT_EQ(t.Swap(), (std::vector<Span>{{0x2A018 + 8, 4}}));
  EXPECT_EQ(t.Swap(), (std::vector<Span>{{0x2A000 + 8, 4}}));
  EXPECT_TRUE(t.Swap().empty());
  EXPECT_EQ(t.memory->Word(0x2A000 + 8), 0xABCDu);
  EXPECT_EQ(t.memory->Word(0x2A018 + 8), 0xABCDu);

  // Neighbouring changes go in one write, separate ones in two.
  TableFixture::PutWord(writer.get(), 0, 1);
  TableFixture::PutWord(writer.get(), 4, 2);
  TableFixture::PutWord(writer.get(), 12, 3);
  // Words 0 and 4 are adjacent and merge into one 8-byte write; word 8 is unchanged, so word 12
  // goes separately.
  EXPECT_EQ(t.Swap(), (std::vector<Span>{{0x2A000, 8}, {0x2A000 + 12, 4}}));
  EXPECT_EQ(t.Swap(), (std::vector<Span>{{0x2A018, 8}, {0x2A018 + 12, 4}}));

  // A value written again unchanged is not sent; forced, it is, once per bank.
  TableFixture::PutWord(writer.get(), 12, 3);
  // The new value equals the shadow in both banks, so nothing differs and nothing is sent.
  EXPECT_TRUE(t.Swap().empty());
  const uint32_t same = 3;
  // The complemented shadow makes word 12 differ in each bank until that bank has been sent once.
  EXPECT_EQ(writer->WriteForced(12, &same, 4), 4);
  EXPECT_EQ(t.Swap(), (std::vector<Span>{{0x2A018 + 12, 4}}));
  EXPECT_EQ(t.Swap(), (std::vector<Span>{{0x2A000 + 12, 4}}));
  EXPECT_TRUE(t.Swap().empty());
  EXPECT_EQ(t.memory->Word(0x2A000 + 12), 3u);
}

TEST(ProcTable, ChildBanksComeFirstAndTheirAddressesGoInTheParent) {
  TableFixture t;
  Ref<IProcTableBuilder> block = t.Block(t.root.get(), 8);
  Ref<IProcTableAllocator> childArea;
  ASSERT_TRUE(block->CreateChild(4, &childArea));
  Ref<IProcTableBuilder> child = t.Block(childArea.get(), 8);
  TableFixture::PutWord(TableFixture::WriterOf(child.get(), 0, 8).get(), 0, 0xC0FFEE);
  TableFixture::PutWord(TableFixture::WriterOf(block.get(), 0, 4).get(), 0, 0xB10C);

  LogCapture log;
  // Each bank holds the child chunk first and the root after it: child 8 bytes at 0x2A000, root 12
  // bytes at 0x2A008, 20 bytes rounded to 24, so BANK2 begins at 0x2A018.
  t.Ready();
  // BANK1: child 0x2A000, root 0x2A008; BANK2: child 0x2A018, root 0x2A020.
  EXPECT_EQ(log.Text(),
            "  procedure table address(BANK1) : 0002A008\n"
            "  procedure table address(BANK2) : 0002A020\n");
  EXPECT_EQ(t.Swap(), (std::vector<Span>{{0x2A000, 8}, {0x2A008, 12}}));
  EXPECT_EQ(t.Swap(), (std::vector<Span>{{0x2A018, 8}, {0x2A020, 12}}));
  // The parent's word at CreateChild's offset 4 holds the child's base in that same bank.
  EXPECT_EQ(t.memory->Word(0x2A008 + 4), 0x2A000u);
  EXPECT_EQ(t.memory->Word(0x2A020 + 4), 0x2A018u);
  EXPECT_EQ(t.memory->Word(0x2A000), 0xC0FFEEu);
  EXPECT_EQ(t.memory->Word(0x2A018), 0xC0FFEEu);
  // The child's second word was never written and still holds the 0xC5 fill that Grow appends.
  EXPECT_EQ(t.memory->Word(0x2A004), 0xC5C5C5C5u) << "unwritten bytes";
}

TEST(ProcTable, AddressesAreMadeBankByBank) {
  TableFixture t;
  Ref<IProcTableBuilder> block = t.Block(t.root.get(), 8);
  Ref<IProcTableAddress> address;
  ASSERT_TRUE(block->CreateAddress(4, &address));
  int32_t relative = -1;
  ASSERT_TRUE(address->GetAddress(&relative));
  // The block is the root's first, so offset 4 in the block is offset 4 in the root chunk.
  EXPECT_EQ(relative, 4);
  t.Ready();
  Ref<IProcTableWriter> writer = TableFixture::WriterOf(block.get(), 0, 4);
  // Written after Ready, because only then does each bank have a base to add.
  EXPECT_EQ(writer->WriteAddress(0, relative), 4);
  t.Swap();
  // Two swaps put both banks in memory: 0x2A000 + 4 and 0x2A010 + 4.
  t.Swap();
  EXPECT_EQ(t.memory->Word(0x2A000), 0x2A004u);
  EXPECT_EQ(t.memory->Word(0x2A010), 0x2A014u);
}

TEST(ProcTable, SwapWaitsForTheDspToTakeUpTheLastSwitch) {
  struct Case {
    const char* name;
    uint32_t active, running;
    bool failRead;
    const char* log;
  } cases[] = {
      {"not taken up", 0x1000, 0x2000, false, "Swap skip (00001000 : 00002000)\n"},
      {"running word unreadable", 0, 0, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableFixture t;
    t.Block(t.root.get(), 8);
    t.Ready();
    // Differing active and running words stand for a DSP that has not yet taken up the previous
    // switch.
    t.memory->SetWord(ActiveTableWord, c.active);
    t.memory->SetWord(RunningTableWord, c.running);
    if (c.failRead) t.memory->FailReads(RunningTableWord);
    t.memory->ClearCalls();
    LogCapture log;
    EXPECT_FALSE(t.table->Swap());
    EXPECT_EQ(log.Text(), c.log);
    EXPECT_TRUE(t.memory->Writes().empty());
    // A refused swap writes nothing, not even the switch word.
    EXPECT_EQ(t.memory->Word(ActiveTableWord), c.active);
  }
  // Once the DSP follows, the same table swaps; the first swap is still whole.
  TableFixture t;
  t.Block(t.root.get(), 8);
  t.Ready();
  t.memory->SetWord(ActiveTableWord, 0x1000);
  t.memory->SetWord(RunningTableWord, 0x2000);
  EXPECT_FALSE(t.table->Swap());
  t.memory->SetWord(RunningTableWord, 0x1000);
  // The refused attempt did not use up the first whole send: BANK1 still goes out as 12 bytes.
  EXPECT_EQ(t.Swap(), (std::vector<Span>{{0x2A000, 12}}));
}

TEST(ProcTable, SwitchToNullTable) {
  struct Case {
    const char* name;
    bool follows;
    bool failRead;
    bool result;
    const char* log;
  } cases[] = {
      {"taken up", true, false, true, ""},
      {"not taken up", false, false, true, "Can't switch to NULL dsp procedure table. DSPs may halt.\n"},
      {"running word unreadable", true, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableFixture t;
    // Only memory is attached here; switching to the null table needs no layout.
    ASSERT_TRUE(t.table->AttachMemory(t.memory.get()));
    t.memory->FollowSwitches(c.follows);
    t.memory->SetWord(RunningTableWord, 0x2A000);
    if (c.failRead) t.memory->FailReads(RunningTableWord);
    LogCapture log;
    EXPECT_EQ(t.table->SwitchToNullTable(), c.result);
    EXPECT_EQ(log.Text(), c.log);
    // The null address is written in every case, even when the result is false.
    EXPECT_EQ(t.memory->Word(ActiveTableWord), NullTableAddress);
  }
  TableFixture detached;
  // With no memory attached, both calls fail.
  EXPECT_FALSE(detached.table->SwitchToNullTable());
  EXPECT_FALSE(detached.table->Swap());
}

TEST(ProcTable, LiveReadsAndMetersReadTheRunningBank) {
  TableFixture t;
  // This 4-byte block pushes the next one to root offset 4.
  t.Block(t.root.get(), 4);
  Ref<IProcTableBuilder> block = t.Block(t.root.get(), 16);
  Ref<IMeterInfo> meter;
  // Eight bytes at offset 8 make two meter words.
  ASSERT_TRUE(block->CreateMeterInfo(2, 8, 8, &meter));
  EXPECT_EQ(meter->GetWordCount(), 2);
  EXPECT_EQ(meter->GetType(), 2);
  Ref<IProcTableWriter> writer = TableFixture::WriterOf(block.get(), 8, 8);

  uint32_t words[3] = {7, 7, 7};
  EXPECT_FALSE(writer->ReadLive(0, words, 8)) << "nothing runs before the first swap";
  EXPECT_EQ(meter->ReadWords(words), 0);

  t.Ready();
  t.Swap();
  // The meter words lie at 4 + 8 in BANK1 (0x2A000).
  t.memory->SetWord(0x2A00C, 0x55);
  t.memory->SetWord(0x2A010, 0x66);
  t.memory->SetWord(0x2A014, 0x77);
  EXPECT_EQ(meter->ReadWords(words), 2);
  EXPECT_EQ(words[0], 0x55u);
  EXPECT_EQ(words[1], 0x66u);
  EXPECT_EQ(words[2], 7u) << "never more than the words counted";

  t.Swap();
  // After the second swap BANK2 (4 + 16 + 4 = 24 bytes, so at 0x2A018) runs; failing its meter
  // address shows that the meter followed the swap.
  t.memory->FailReads(0x2A018 + 12);
  EXPECT_EQ(meter->ReadWords(words), 0) << "a failed live read gives no words";
}

TEST(ProcTable, ReadsComeFromTheImage) {
  TableFixture t;
  Ref<IProcTableBuilder> block = t.Block(t.root.get(), 12);
  Ref<IProcTableBuilder> part;
  ASSERT_TRUE(block->GetSubBuilder(4, 8, &part));
  // Offset 4 in a sub-builder that starts at 4 is offset 8 of the block.
  Ref<IProcTableWriter> writer = TableFixture::WriterOf(part.get(), 4, 4);
  TableFixture::PutWord(writer.get(), 0, 0x1234);
  Ref<IProcTableWriter> whole = TableFixture::WriterOf(block.get(), 0, 12);
  EXPECT_EQ(TableFixture::ReadWord(whole.get(), 8), 0x1234u);
  EXPECT_EQ(TableFixture::ReadWord(whole.get(), 0), 0xC5C5C5C5u);

  // An empty request builds at the end without growing.
  Ref<IProcTableBuilder> end = t.Block(t.root.get(), 0);
  Ref<IProcTableBuilder> next = t.Block(t.root.get(), 4);
  Ref<IProcTableAddress> a, b;
  ASSERT_TRUE(next->CreateAddress(0, &b));
  int32_t at = 0;
  ASSERT_TRUE(b->GetAddress(&at));
  // The zero-size request took no room, so this block starts at 12, where the first one ended.
  EXPECT_EQ(at, 12);
  // 12 + 4 = 16 is not inside the 16-byte chunk.
  EXPECT_FALSE(end->CreateAddress(4, &a)) << "past the chunk";
}

TEST(ProcTable, OffsetsOutsideTheChunkAreRefused) {
  TableFixture t;
  t.Block(t.root.get(), 4);
  Ref<IProcTableBuilder> block = t.Block(t.root.get(), 8);
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* name;
    int32_t offset;  // in the block, which starts at 4
    int32_t size;
    bool offsetOutside;
  } cases[] = {
      {"runs past the end", 6, 4, true},
      {"starts at the end", 8, 1, true},
      {"before the chunk", -8, 4, true},
      {"negative size", 0, -4, false},
      {"sum beyond 32 bits", kMax - 2, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IProcTableWriter> writer;
    ASSERT_TRUE(block->GetWriter(0, 8, &writer));
    uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Read is called with a clamped, non-negative length; the buffer is filled with 0xEE first, so
    // zeros show that Read cleared it.
    const int32_t n = c.size < 0 ? 0 : c.size;
    EXPECT_EQ(writer->Write(c.offset, data, c.size), 0);
    EXPECT_EQ(writer->WriteForced(c.offset, data, c.size), 0);
    uint8_t read[8];
    std::memset(read, 0xEE, sizeof read);
    writer->Read(c.offset, read, n);
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(read[i], 0) << "a refused read gives zeros";
    Ref<IProcTableAllocator> child;
    // Offset 0 is inside the block and would make a real child, so CreateChild is checked only for
    // offsets outside.
    if (c.offsetOutside) {
      EXPECT_FALSE(block->CreateChild(c.offset, &child));
    }
  }
  Ref<IProcTableWriter> whole = TableFixture::WriterOf(block.get(), 0, 8);
  EXPECT_EQ(TableFixture::ReadWord(whole.get(), 4), 0xC5C5C5C5u) << "nothing was written";
  // A 4-byte address at offset 6 would run to 10, past the writer's 8 bytes.
  EXPECT_EQ(whole->WriteAddress(6, 0), 0);

  Ref<IProcTableBuilder> refused;
  EXPECT_FALSE(t.root->Allocate(-4, &refused));
  // The chunk is already 12 bytes, and 12 + kMax overflows int32.
  EXPECT_FALSE(t.root->Allocate(kMax, &refused)) << "the chunk cannot exceed 32 bits";
}

TEST(ProcTable, LayoutHappensOnceAndOnlyAfterItSwaps) {
  TableFixture t;
  Ref<IProcTableBuilder> block = t.Block(t.root.get(), 8);
  ASSERT_TRUE(t.table->AttachMemory(t.memory.get()));
  // Attached but not laid out: the banks have no address yet, so nothing is sent.
  EXPECT_FALSE(t.table->Swap()) << "no bank has its address yet";
  EXPECT_TRUE(t.memory->Writes().empty());

  ASSERT_TRUE(t.table->Concretise(t.work.get()));
  EXPECT_FALSE(t.table->Concretise(t.work.get()));
  Ref<IProcTableBuilder> late;
  EXPECT_FALSE(t.root->Allocate(4, &late)) << "a laid-out chunk does not grow";
  Ref<IProcTableAllocator> child;
  // A child made after layout would get no DSP address, so it is refused.
  EXPECT_FALSE(block->CreateChild(0, &child)) << "a child now would never be placed";

  // Detached allocators hand out nothing.
  TableFixture other;
  ASSERT_TRUE(other.root->Detach());
  EXPECT_FALSE(other.root->Allocate(4, &late));
}

TEST(ProcTable, ConcretiseFailsWhenWorkMemoryRunsOut) {
  TableFixture t;
  t.Block(t.root.get(), 8);
  uint32_t address = 0;
  // With 0x6000 - 16 bytes taken, the next free address is 0x2FFF0.
  ASSERT_TRUE(t.work->Allocate(0x6000 - 16, false, &address));
  LogCapture log;
  // BANK1 fits (12 bytes), BANK2 does not.
  EXPECT_FALSE(t.table->Concretise(t.work.get()));
  EXPECT_EQ(log.Text(),
            "  procedure table address(BANK1) : 0002FFF0\n"
            "Not enough work memory! (196624Bytes required / 196608Bytes available)\n");
}

TEST(ProcTable, TheTableOutlivesNoneOfItsHandles) {
  // Builders, writers and addresses keep their chunk; a root allocator kept
  // past its table is detached, not dangling.
  Ref<IProcTableWriter> writer;
  Ref<IProcTableAllocator> root;
  {
    Ref<IProcTable> table;
    ASSERT_TRUE(CreateProcTable(&table, &root));
    Ref<IProcTableBuilder> block;
    ASSERT_TRUE(root->Allocate(8, &block));
    ASSERT_TRUE(block->GetWriter(0, 8, &writer));
  }
  const uint32_t word = 5;
  EXPECT_EQ(writer->Write(0, &word, 4), 4);
  EXPECT_EQ(TableFixture::ReadWord(writer.get(), 0), 5u);
  Ref<IProcTableBuilder> block;
  // The writer holds the root chunk, so the allocator still works after its table has gone.
  EXPECT_TRUE(root->Allocate(4, &block)) << "the writer keeps the root chunk";

  Ref<IProcTableAllocator> orphan;
  {
    Ref<IProcTable> table;
    ASSERT_TRUE(CreateProcTable(&table, &orphan));
  }
  // No other handle kept this chunk, so the allocator was detached together with its table.
  EXPECT_FALSE(orphan->Allocate(4, &block));
}

}  // namespace
